#include "tests/mesh/x_fixtures.h"

#include <zlib.h>

#include <cstring>
#include <stdexcept>

namespace tl::test {

Bytes ToBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string PyramidMeshText() {
  return "Mesh pyramid {\n"
         "  5;\n"
         "  -1.0;0.0;-1.0;, 1.0;0.0;-1.0;, 1.0;0.0;1.0;, -1.0;0.0;1.0;, 0.0;2.0;0.0;;\n"
         "  5;\n"
         "  3;0,4,1;, 3;1,4,2;, 3;2,4,3;, 3;3,4,0;,\n"
         "  4;0,1,2,3;;\n"
         "  MeshNormals { 1; 0.0;1.0;0.0;; 1; 3;0,0,0;; }\n"
         "  MeshTextureCoords tc {\n"
         "    5;\n"
         "    0.0;1.0;, 1.0;1.0;, 2.0;1.0;, 3.0;1.0;, 0.5;0.0;;\n"
         "  }\n"
         "  MeshMaterialList { 1; 5; 0,0,0,0,0;; Material { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; } }\n"
         "}\n";
}

Bytes PyramidText() {
  return ToBytes(
      "xof 0303txt 0032\n"
      "// a square pyramid\n"
      "template Mesh {\n <3D82AB44-62DA-11cf-AB39-0020AF71E433>\n DWORD nVertices;\n"
      " array Vector vertices[nVertices];\n [...]\n}\n" +
      PyramidMeshText());
}

XBinaryWriter::XBinaryWriter() {
  const std::string header = "xof 0303bin 0032";
  bytes.assign(header.begin(), header.end());
}
void XBinaryWriter::Word(std::uint16_t v) {
  bytes.push_back(static_cast<std::uint8_t>(v));
  bytes.push_back(static_cast<std::uint8_t>(v >> 8));
}
void XBinaryWriter::Dword(std::uint32_t v) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
XBinaryWriter& XBinaryWriter::Name(const std::string& name) {
  Word(1);
  Dword(static_cast<std::uint32_t>(name.size()));
  bytes.insert(bytes.end(), name.begin(), name.end());
  return *this;
}
XBinaryWriter& XBinaryWriter::Open() {
  Word(10);
  return *this;
}
XBinaryWriter& XBinaryWriter::Close() {
  Word(11);
  return *this;
}
XBinaryWriter& XBinaryWriter::Integers(const std::vector<std::uint32_t>& values) {
  Word(6);
  Dword(static_cast<std::uint32_t>(values.size()));
  for (const auto v : values) Dword(v);
  return *this;
}
XBinaryWriter& XBinaryWriter::Floats(const std::vector<float>& values) {
  Word(7);
  Dword(static_cast<std::uint32_t>(values.size()));
  for (const float v : values) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &v, 4);
    Dword(bits);
  }
  return *this;
}

Bytes PyramidBinary() {
  XBinaryWriter x;
  x.Name("Mesh").Name("pyramid").Open();
  x.Integers({5});
  std::vector<float> positions;
  for (const auto& p : kPyramidPositions) positions.insert(positions.end(), {p[0], p[1], p[2]});
  x.Floats(positions);
  x.Integers({5, 3, 0, 4, 1, 3, 1, 4, 2, 3, 2, 4, 3, 3, 3, 4, 0, 4, 0, 1, 2, 3});
  x.Name("MeshTextureCoords").Open().Integers({5}).Floats({0, 1, 1, 1, 2, 1, 3, 1, 0.5f, 0}).Close();
  x.Close();
  return x.bytes;
}

Bytes Compress(const Bytes& plainFile, std::size_t blockSize) {
  Bytes out(plainFile.begin(), plainFile.begin() + 16);
  std::memcpy(out.data() + 8, std::memcmp(plainFile.data() + 8, "bin ", 4) == 0 ? "bzip" : "tzip", 4);
  const auto total = static_cast<std::uint32_t>(plainFile.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(total >> (8 * i)));
  for (std::size_t at = 16; at < plainFile.size(); at += blockSize) {
    const std::size_t size = std::min(blockSize, plainFile.size() - at);
    z_stream stream{};
    if (deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("deflateInit2");
    }
    const std::size_t window = std::min<std::size_t>(at - 16, 32768);
    if (window > 0) deflateSetDictionary(&stream, plainFile.data() + at - window, static_cast<uInt>(window));
    Bytes packed(deflateBound(&stream, static_cast<uLong>(size)));
    stream.next_in = const_cast<Bytef*>(plainFile.data() + at);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    const auto plainSize = static_cast<std::uint16_t>(size);
    const auto packedSize = static_cast<std::uint16_t>(packed.size() + 2);
    out.insert(out.end(),
               {static_cast<std::uint8_t>(plainSize), static_cast<std::uint8_t>(plainSize >> 8),
                static_cast<std::uint8_t>(packedSize), static_cast<std::uint8_t>(packedSize >> 8), 'C', 'K'});
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

}  // namespace tl::test
