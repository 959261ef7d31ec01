// The PostScript encode filters: the worked cases byte for byte, and every
// encoder against a decoder written here from the PostScript filters'
// definitions, over random streams fed in random pieces.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/io/HVASCII85EncodeFilter.h"
#include "app/io/HVASCIIHexEncodeFilter.h"
#include "app/io/HVRunLengthEncodeFilter.h"
#include "app/io/HVStreamOutputFilter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Input bytes go through a chain of encoders that ends in a byte vector, and the result is
// compared either with fixed bytes or with the input recovered by the matching decoder. encode is
// the usual path: it sets the trailer flag before the first byte and reads the vector only after
// endOfStream, when partial groups and pending runs have been written out. The decoders share no
// code with the encoders and return nullopt for a malformed stream, so a broken encoding cannot
// compare equal to its input.
enum class Kind { Hex, A85, RunLength };

std::shared_ptr<HVNullEncodeFilter> makeFilter(Kind kind) {
  switch (kind) {
    case Kind::Hex: return std::make_shared<HVASCIIHexEncodeFilter>();
    case Kind::A85: return std::make_shared<HVASCII85EncodeFilter>();
    default: return std::make_shared<HVRunLengthEncodeFilter>();
  }
}

// The input through the filter, fed in pieces of the given sizes (cycled).
Bytes encode(Kind kind, const Bytes& input, bool trailer = true, std::vector<int> pieces = {1 << 30}) {
  Bytes out;
  auto first = HVMakeFilterChain(makeFilter(kind), std::make_shared<HVStreamOutputFilter>(&out));
  first->sendTrailer(trailer);
  size_t at = 0;
  for (size_t k = 0; at < input.size(); ++k) {
    // The default piece of 1 << 30 hands over the whole input in one call. Sizes must be positive,
    // since at advances by n; with empty input processBytes is never called and endOfStream alone
    // produces the output.
    const size_t n = std::min(input.size() - at, size_t(pieces[k % pieces.size()]));
    first->processBytes(input.data() + at, int(n));
    at += n;
  }
  first->endOfStream();
  return out;
}

Bytes bytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// --- decoders as PostScript defines them ---

std::optional<Bytes> hexDecode(const Bytes& text) {
  Bytes out;
  // -1 means that no first digit is waiting for its partner.
  int high = -1;
  for (uint8_t c : text) {
    if (c == '>') break;
    if (c == '\n') continue;
    int v = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (v < 0) return std::nullopt;
    if (high < 0)
      high = v;
    else
      out.push_back(uint8_t(high << 4 | v)), high = -1;
  }
  // An odd digit count leaves half a byte, whose low half reads as zero: "A>" gives 0xA0.
  if (high >= 0) out.push_back(uint8_t(high << 4));
  return out;
}

std::optional<Bytes> a85Decode(const Bytes& text) {
  Bytes out;
  // Five digits reach 85^5 - 1 = 4437053124, which is more than 32 bits hold, so the wider type
  // lets the range check below see an overflow.
  uint64_t word = 0;
  int n = 0;
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const uint8_t c = text[i];
    if (c == '~') break;
    if (c == '\n') continue;
    if (c == 'z') {
      // z stands for a whole group of four zero bytes and is malformed inside a started group.
      if (n) return std::nullopt;
      out.insert(out.end(), 4, 0);
      continue;
    }
    if (c < '!' || c > 'u') return std::nullopt;
    word = word * 85 + (c - 33);
    if (++n == 5) {
      if (word > 0xffffffffu) return std::nullopt;
      for (int k = 3; k >= 0; --k) out.push_back(uint8_t(word >> (8 * k)));
      word = 0, n = 0;
    }
  }
  // Without a '~' the loop stops at text.size(), so this one test rejects both a missing marker
  // and a '~' not followed by '>'.
  if (i + 1 >= text.size() || text[i + 1] != '>') return std::nullopt;
  // One digit has only 85 values and cannot carry a byte; a partial group needs n digits for n - 1
  // bytes.
  if (n == 1) return std::nullopt;
  if (n) {
    // Padding with the highest digit makes up for the digits cut off. The byte 1 is sent as digits
    // 0 and 27: padded with zeros they give 16581375, whose top byte is 0, but padded with 84 they
    // give 17195499, whose top byte is 1.
    for (int k = n; k < 5; ++k) word = word * 85 + 84;
    for (int k = 0; k < n - 1; ++k) out.push_back(uint8_t(word >> (8 * (3 - k))));
  }
  return out;
}

std::optional<Bytes> runLengthDecode(const Bytes& data) {
  Bytes out;
  for (size_t i = 0; i < data.size();) {
    const int length = data[i++];
    // 128 ends the data and must be the last byte; anything after it is malformed.
    if (length == 128) return i == data.size() ? std::optional<Bytes>(out) : std::nullopt;
    if (length < 128) {
      if (i + size_t(length) + 1 > data.size()) return std::nullopt;
      out.insert(out.end(), data.begin() + long(i), data.begin() + long(i) + length + 1);
      i += size_t(length) + 1;
    } else {
      if (i >= data.size()) return std::nullopt;
      // 254 repeats the next byte 3 times and 129 repeats it 128 times, the longest run one record
      // can hold.
      out.insert(out.end(), size_t(257 - length), data[i++]);
    }
  }
  return std::nullopt;  // no end of data
}

TEST(EncodeFilters, WorkedCases) {
  Bytes a129(129, 'q');
  // The run length rows fix choices that a decoder would not notice: a pair before another byte
  // stays in the literal, and the 129th equal byte becomes a literal record of its own.
  const struct {
    const char* what;
    Kind kind;
    Bytes input;
    Bytes output;
  } cases[] = {
      {"ASCII85 of a zero word", Kind::A85, {0, 0, 0, 0}, bytes("z~>")},
      {"ASCII85 of one zero byte at the end", Kind::A85, {0}, bytes("!!~>")},
      {"ASCII85 of 0 0 0 1", Kind::A85, {0, 0, 0, 1}, {33, 33, 33, 33, 34, '~', '>'}},
      {"ASCII85 of nothing", Kind::A85, {}, bytes("~>")},
      {"ASCII85 of a partial zero group is never z", Kind::A85, {0, 0, 0}, bytes("!!!!~>")},
      {"hexadecimal", Kind::Hex, {0x00, 0xAB, 0x7F}, bytes("00AB7F>")},
      {"hexadecimal of nothing", Kind::Hex, {}, bytes(">")},
      {"three equal bytes", Kind::RunLength, bytes("aaa"), {254, 'a', 128}},
      {"a, a, b", Kind::RunLength, bytes("aab"), {2, 'a', 'a', 'b', 128}},
      {"a literal before a run", Kind::RunLength, bytes("xyaaaa"), {1, 'x', 'y', 253, 'a', 128}},
      {"a run then a literal", Kind::RunLength, bytes("bbbbc"), {253, 'b', 0, 'c', 128}},
      {"128 equal bytes", Kind::RunLength, Bytes(128, 'q'), {129, 'q', 128}},
      {"129 equal bytes", Kind::RunLength, a129, {129, 'q', 0, 'q', 128}},
      {"run length of nothing", Kind::RunLength, {}, {128}},
  };
  for (const auto& c : cases) EXPECT_EQ(encode(c.kind, c.input), c.output) << c.what;

  // Without the trailer only the end marker goes; the partial group and the open literal are still
  // written.
  EXPECT_EQ(encode(Kind::Hex, {1, 2}, false), bytes("0102"));
  EXPECT_EQ(encode(Kind::A85, {0}, false), bytes("!!"));
  EXPECT_EQ(encode(Kind::RunLength, bytes("ab"), false), (Bytes{1, 'a', 'b'}));

  // Hexadecimal lines hold 72 digits; the last one has no line feed of its own.
  const Bytes hex = encode(Kind::Hex, Bytes(80, 0x5A), false);
  // 80 bytes make 160 digits, split 72, 72 and 16; the two line feeds stand at 72 and 73 + 72 =
  // 145.
  EXPECT_EQ(hex.size(), 72u + 1 + 72 + 1 + 16);
  EXPECT_EQ(hex[72], '\n');
  EXPECT_EQ(hex[145], '\n');
  EXPECT_NE(hex.back(), '\n');
}

TEST(EncodeFilters, EveryStreamDecodesToItsInputAndLinesStayShort) {
  std::mt19937 rng(5);
  for (int round = 0; round < 300; ++round) {
    // The first 40 rounds take the lengths 0 to 39, so empty input and every size of partial group
    // are certain to occur.
    const size_t length = round < 40 ? size_t(round) : size_t(rng() % 3000);
    Bytes input(length);
    // Mixtures of noise and runs of every length, so every record kind occurs.
    for (size_t i = 0; i < length;) {
      const size_t run = (rng() % 3 == 0) ? 1 + rng() % 200 : 1;
      const uint8_t b = (rng() % 4 == 0) ? 0 : uint8_t(rng());
      for (size_t k = 0; k < run && i < length; ++k) input[i++] = run > 1 ? b : uint8_t(rng());
    }
    // Small and uneven pieces make calls end inside groups and runs, so state carried from one
    // call to the next is tested too.
    const std::vector<int> pieces = {int(1 + rng() % 7), int(1 + rng() % 500), 1};
    SCOPED_TRACE("length " + std::to_string(length) + " round " + std::to_string(round));
    const Bytes hex = encode(Kind::Hex, input, true, pieces);
    EXPECT_EQ(hexDecode(hex), input);
    const Bytes a85 = encode(Kind::A85, input, true, pieces);
    EXPECT_EQ(a85Decode(a85), input);
    const Bytes rl = encode(Kind::RunLength, input, true, pieces);
    EXPECT_EQ(runLengthDecode(rl), input);
    // Run length never does worse than a literal record per 128 bytes.
    EXPECT_LE(rl.size(), input.size() + (input.size() + 127) / 128 + 1);
    size_t line = 0;
    for (uint8_t c : a85) {
      line = c == '\n' ? 0 : line + 1;
      ASSERT_LE(line, 76u);
    }
    // A chain: run length under ASCII85, as the EPS writer builds it.
    Bytes chained;
    auto first = HVMakeFilterChain(std::make_shared<HVRunLengthEncodeFilter>(), std::make_shared<HVASCII85EncodeFilter>(),
                                   std::make_shared<HVStreamOutputFilter>(&chained));
    // Unlike encode, this also calls processBytes with a count of zero when the input is empty.
    first->processBytes(input.data(), int(input.size()));
    first->endOfStream();
    auto inner = a85Decode(chained);
    // A fatal check, because the next line dereferences inner.
    ASSERT_TRUE(inner);
    EXPECT_EQ(runLengthDecode(*inner), input);
  }
}

}  // namespace
