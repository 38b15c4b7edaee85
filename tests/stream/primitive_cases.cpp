#include "tests/stream/primitive_cases.h"

#include <bit>
#include <cstdint>
#include <limits>

#include "tests/stream/stream_support.h"

namespace tl::test {
namespace {

template <class T>
bool Same(const T& a, const T& b) {
  return a == b;
}
bool Same(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }
bool Same(Flag a, Flag b) { return a.Byte() == b.Byte(); }

template <class T>
PrimitiveCase Case(std::string what, std::size_t size, T value, T initial, void (DS_IOF_Virtual::*write)(const T&),
                   void (DS_IOF_Virtual::*read)(T&)) {
  return {std::move(what), size, [=](DS_IOF_Virtual& w) { (w.*write)(value); },
          [=](DS_IOF_Virtual& r) {
            T out = initial;
            (r.*read)(out);
            return Same(out, value);
          },
          [=](DS_IOF_Virtual& r) {
            T out = initial;
            (r.*read)(out);
            return Same(out, initial);
          }};
}

float FloatBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

EmbeddedBlob Blob(Bytes bytes, ds_string name) { return EmbeddedBlob{std::move(bytes), std::move(name)}; }

EmbeddedFile File(std::int32_t id, ds_string module, Bytes bytes, ds_string name) {
  EmbeddedFile file;
  file.resourceId = id;
  file.moduleName = std::move(module);
  file.bytes = std::move(bytes);
  file.name = std::move(name);
  return file;
}

}  // namespace

std::vector<PrimitiveCase> RoundTripCases() {
  using V = DS_IOF_Virtual;
  constexpr auto kIntMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kInt64Min = std::numeric_limits<std::int64_t>::min();
  constexpr auto kInt64Max = std::numeric_limits<std::int64_t>::max();
  const EmbeddedFile noFile;
  return {
      Case<std::uint32_t>("ULong max", 4, 0xFFFFFFFF, 0, &V::WriteULong, &V::ReadULong),
      Case<std::uint32_t>("ULong colour", 4, 0x80FF4020, 0, &V::WriteULong, &V::ReadULong),
      Case<std::uint32_t>("UInt", 4, 0x01020304, 0, &V::WriteUInt, &V::ReadUInt),
      Case<std::int32_t>("Int -1", 4, -1, 0, &V::WriteInt, &V::ReadInt),
      Case<std::int32_t>("Int min", 4, kIntMin, 0, &V::WriteInt, &V::ReadInt),
      Case<std::int32_t>("Int -123456", 4, -123456, 0, &V::WriteInt, &V::ReadInt),
      Case<float>("Float 1.5", 4, 1.5f, 0.0f, &V::WriteFloat, &V::ReadFloat),
      Case<float>("Float -0.0", 4, -0.0f, 0.0f, &V::WriteFloat, &V::ReadFloat),
      Case<float>("Float quiet NaN payload", 4, FloatBits(0x7FC12345), 0.0f, &V::WriteFloat, &V::ReadFloat),
      Case<float>("Float negative NaN", 4, FloatBits(0xFFC00001), 0.0f, &V::WriteFloat, &V::ReadFloat),
      Case<float>("Float infinity", 4, FloatBits(0x7F800000), 0.0f, &V::WriteFloat, &V::ReadFloat),
      Case<float>("Float denormal", 4, FloatBits(0x00000001), 0.0f, &V::WriteFloat, &V::ReadFloat),
      Case<std::int64_t>("Int64 min", 8, kInt64Min, 0, &V::WriteInt64, &V::ReadInt64),
      Case<std::int64_t>("Int64 max", 8, kInt64Max, 0, &V::WriteInt64, &V::ReadInt64),
      Case<std::int64_t>("Int64 -2", 8, -2, 0, &V::WriteInt64, &V::ReadInt64),
      Case<Point>("Point", 8, Point{-7, 0x7FFFFFFF}, Point{}, &V::WritePoint, &V::ReadPoint),
      Case<Point>("Point min", 8, Point{kIntMin, -1}, Point{}, &V::WritePoint, &V::ReadPoint),
      Case<Flag>("Bool true", 1, Flag(true), Flag(false), &V::WriteBool, &V::ReadBool),
      Case<Flag>("Bool 2", 1, Flag::FromByte(2), Flag(false), &V::WriteBool, &V::ReadBool),
      Case<Flag>("Bool 255", 1, Flag::FromByte(255), Flag(false), &V::WriteBool, &V::ReadBool),
      Case<std::uint8_t>("Byte 255", 1, 0xFF, 0, &V::WriteByte, &V::ReadByte),
      Case<std::uint8_t>("Byte 0x80", 1, 0x80, 0, &V::WriteByte, &V::ReadByte),
      Case<ds_string>("String", 4 + 2 * 5, u"Hallo", u"", &V::WriteString, &V::ReadString),
      Case<ds_string>("String beyond BMP", 4 + 2 * 4, u"\u00E9\U0001F600\u20AC", u"", &V::WriteString, &V::ReadString),
      Case<ds_string>("String 300 units", 6 + 2 * 300, test::NumberedText(300), u"", &V::WriteString, &V::ReadString),
      Case<EmbeddedBlob>("Blob", 4 + 3 + 4 + 2 * 5, Blob({0, 255, 7}, u"a.jpg"), EmbeddedBlob{}, &V::WriteBlob,
                         &V::ReadBlob),
      Case<EmbeddedBlob>("Blob without bytes", 4 + 4 + 2 * 5, Blob({}, u"b.jpg"), EmbeddedBlob{}, &V::WriteBlob,
                         &V::ReadBlob),
      Case<EmbeddedBlob>("Blob with empty name", 4 + 2 + 4, Blob({9, 8}, u""), EmbeddedBlob{}, &V::WriteBlob,
                         &V::ReadBlob),
      Case<EmbeddedFile>("File record from a module", 4 + (4 + 2 * 13) + 4 + 4 + (4 + 2 * 7),
                         File(1042, u"shelfpack.dll", {1, 2, 3, 4}, u"sky.png"), noFile, &V::WriteFileRecord,
                         &V::ReadFileRecord),
      Case<EmbeddedFile>("File record from disk", 4 + 4 + 4 + 2 + (4 + 2 * 8), File(0, u"", {5, 6}, u"C:\\x.wav"),
                         noFile, &V::WriteFileRecord, &V::ReadFileRecord),
      Case<EmbeddedFile>("File record with negative id and empty name", 4 + (4 + 2) + 4 + 1 + 4,
                         File(-3, u"m", {0}, u""), noFile, &V::WriteFileRecord, &V::ReadFileRecord),
  };
}

}  // namespace tl::test
