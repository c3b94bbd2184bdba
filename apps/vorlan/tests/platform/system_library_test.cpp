// Libraries opened when first needed: what a missing library or function gives, and the digests
// taken through the one opened that way.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/sha256.hpp"
#include "platform/system_library.hpp"

namespace vorlan::platform {
namespace {

TEST(SystemLibrary, AMissingLibraryIsNamedInTheError) {
  const auto absent = open_library("libvorlan-absent.so.9");
  ASSERT_FALSE(absent.has_value());
  EXPECT_NE(absent.error().find("libvorlan-absent.so.9"), std::string::npos) << absent.error();
}

TEST(SystemLibrary, FunctionsAreTakenByNameAndAMissingOneIsNone) {
  const auto libc = open_library("libc.so.6");
  ASSERT_TRUE(libc.has_value()) << libc.error();
  // Taking the type from the declaration in cstring gives the pointer the right signature for the
  // call below.
  decltype(&std::strlen) length = nullptr;
  ASSERT_TRUE(take(*libc, length, "strlen"));
  EXPECT_EQ(length("four"), 4u);
  // length still points at strlen from the call above, so the null check after this shows that a
  // failed take clears the pointer and does not leave the old function in it.
  EXPECT_FALSE(take(*libc, length, "vorlan_no_such_function"));
  EXPECT_EQ(length, nullptr);
}

TEST(Sha256, ADigestFedInPiecesIsTheDigestOfTheWhole) {
  const auto whole = sha256::of("abc");
  ASSERT_TRUE(whole.has_value()) << whole.error();
  // This is the well-known SHA-256 digest of "abc".
  const sha256::Digest expected = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                   0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                   0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
  EXPECT_EQ(*whole, expected);
  auto running = sha256::begin();
  ASSERT_TRUE(running.has_value());
  sha256::add(*running, "a");
  // An empty piece must change nothing: "a", "" and "bc" together are still "abc", so the digest
  // has to equal the one taken in a single call.
  sha256::add(*running, "");
  sha256::add(*running, "bc");
  EXPECT_EQ(sha256::finish(*running), whole);
}

}  // namespace
}  // namespace vorlan::platform
