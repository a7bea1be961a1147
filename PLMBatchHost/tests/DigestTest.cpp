// The digest that tells runs of a batch apart: SHA-256 as published, whatever pieces the bytes come in.
#include <gtest/gtest.h>

#include "Digest.h"

namespace {

using plmbatch::Digest;
using plmbatch::DigestOf;

TEST(Digest, IsSha256OfTheBytes) {
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DigestOf(c.bytes), c.digest) << c.bytes.size() << " bytes";
    // In pieces that end anywhere in a block of 64 bytes.
    for (const std::size_t piece : {1, 55, 63, 64, 65, 1000}) {
      Digest digest;
      for (std::size_t at = 0; at < c.bytes.size(); at += piece)
        digest.Add(std::string_view(c.bytes).substr(at, piece));
      EXPECT_EQ(digest.Hex(), c.digest) << c.bytes.size() << " bytes in pieces of " << piece;
    }
  }
}

TEST(Digest, FieldsNeverReadAsOtherFields) {
  const auto fields = [](std::initializer_list<const char*> iFields) {
    Digest digest;
    for (const char* field : iFields) digest.AddField(field);
    return digest.Hex();
  };
  EXPECT_NE(fields({"ab", "c"}), fields({"a", "bc"}));
  EXPECT_NE(fields({"abc", ""}), fields({"abc"}));
  EXPECT_EQ(fields({"ab", "c"}), fields({"ab", "c"}));
}

}  // namespace
