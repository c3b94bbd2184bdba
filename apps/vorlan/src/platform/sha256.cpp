/*
 * Computes SHA-256 through libcrypto functions looked up at run time. A digest goes through begin,
 * then add for each piece in order, then finish once; of does all three for bytes already held in
 * one place. The function table is shared by the whole process, while the state of a digest lives
 * in its own context, which copies of a Running share.
 */
#include "platform/sha256.hpp"

#include <openssl/evp.h>

#include <algorithm>

#include "platform/system_library.hpp"

namespace vorlan::platform::sha256 {
namespace {

// The libcrypto functions this layer calls.
struct Crypto {
  // decltype only reads the type from OpenSSL's header, so naming a function here leaves no
  // link-time reference to it.
  decltype(&::EVP_MD_CTX_new) new_context = nullptr;
  decltype(&::EVP_MD_CTX_free) free_context = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::EVP_DigestInit_ex) init = nullptr;
  decltype(&::EVP_DigestUpdate) update = nullptr;
  decltype(&::EVP_DigestFinal_ex) finish = nullptr;
};

std::expected<Crypto, std::string> load() {
  auto library = open_library("libcrypto.so.3");
  if (!library) return std::unexpected(library.error());
  Crypto c;
  const bool all =
      take(*library, c.new_context, "EVP_MD_CTX_new") &&
      take(*library, c.free_context, "EVP_MD_CTX_free") && take(*library, c.sha256, "EVP_sha256") &&
      take(*library, c.init, "EVP_DigestInit_ex") && take(*library, c.update, "EVP_DigestUpdate") &&
      take(*library, c.finish, "EVP_DigestFinal_ex");
  if (!all) return std::unexpected(std::string("libcrypto.so.3 lacks the SHA-256 functions"));
  return c;
}

// Loaded once for the process, on the first digest, and never changed after.
const std::expected<Crypto, std::string>& crypto() {
  // A failed load is kept too, so later digests get the same error without another try.
  static const std::expected<Crypto, std::string> loaded = load();
  return loaded;
}

}  // namespace

std::expected<Running, std::string> begin() {
  const auto& c = crypto();
  if (!c) return std::unexpected(c.error());
  EVP_MD_CTX* raw = c->new_context();
  if (!raw) return std::unexpected(std::string("no SHA-256"));
  // Owned before init runs, so that a failing init frees the context as well.
  Running running{std::shared_ptr<void>(raw, [release = c->free_context](void* context) {
    release(static_cast<EVP_MD_CTX*>(context));
  })};
  if (c->init(raw, c->sha256(), nullptr) != 1) return std::unexpected(std::string("no SHA-256"));
  return running;
}

void add(Running& running, std::string_view bytes) {
  // A Running exists only once libcrypto is loaded.
  crypto()->update(static_cast<EVP_MD_CTX*>(running.context.get()), bytes.data(), bytes.size());
}

std::expected<Digest, std::string> finish(Running& running) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  // The length must be 32, the size of Digest, or the copy below would leave bytes unset or run
  // past the end.
  if (crypto()->finish(static_cast<EVP_MD_CTX*>(running.context.get()), digest, &length) != 1 ||
      length != Digest{}.size())
    return std::unexpected(std::string("no SHA-256"));
  Digest out;
  std::copy(digest, digest + length, out.begin());
  return out;
}

std::expected<Digest, std::string> of(std::string_view bytes) {
  auto running = begin();
  if (!running) return std::unexpected(running.error());
  add(*running, bytes);
  return finish(*running);
}

}  // namespace vorlan::platform::sha256
