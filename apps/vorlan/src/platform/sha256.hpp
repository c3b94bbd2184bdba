#pragma once
// SHA-256 digests by libcrypto, which is opened when the first digest is asked for.
#include <array>
#include <expected>
#include <memory>
#include <string>
#include <string_view>

namespace vorlan::platform::sha256 {

using Digest = std::array<unsigned char, 32>;

// A digest being fed a piece at a time.
struct Running {
  std::shared_ptr<void> context;  // libcrypto's, freed by it
};

// A digest begun; the loader's text when libcrypto cannot be loaded.
[[nodiscard]] std::expected<Running, std::string> begin();
void add(Running& running, std::string_view bytes);
[[nodiscard]] std::expected<Digest, std::string> finish(Running& running);

// The digest of these bytes.
[[nodiscard]] std::expected<Digest, std::string> of(std::string_view bytes);

}  // namespace vorlan::platform::sha256
