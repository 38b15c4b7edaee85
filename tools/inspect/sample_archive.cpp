#include "tools/inspect/sample_archive.h"

#include <cerrno>
#include <cstring>

#include "archive/iof_writer.h"
#include "archive/item.h"

namespace tl::inspect {

void WriteSampleArchive(DS_IOF_Virtual& stream) {
  stream.WriteString(u"QLX v 4.0.0");

  WriteItemHeader(stream, u"DS_SlideShow_Light", 1);
  stream.WriteULong(1);  // one slide follows

  WriteItemHeader(stream, u"DS_SlideContainer", 2);
  stream.WriteUInt(8000);
  stream.WriteBool(Flag(true));
  stream.WriteByte(0x7F);

  WriteItemHeader(stream, u"DS_2D_Light", 3);
  stream.WriteString(u"C:\\Pictures\\lake.jpg");  // a file link: path, then stamp
  stream.WriteInt64(133000000000000000);
  stream.WritePoint(Point{1920, 1080});
  stream.WriteInt(-25);
  stream.WriteULong(0xFF2040C0);  // a colour

  WriteItemHeader(stream, u"DSM_Camera", 1);
  stream.WriteFloat(0.0f);
  stream.WriteFloat(-1.5f);
  stream.WriteFloat(100.0f);

  WriteItemHeader(stream, u"DS_DocResManager", 3);
  stream.WriteULong(1);  // one embedded file follows
  EmbeddedFile file;
  file.resourceId = 0;
  const char text[] = "An embedded file.\n";
  file.bytes.assign(text, text + sizeof text - 1);
  file.name = u"C:\\Pictures\\readme.txt";
  stream.WriteFileRecord(file);
}

std::optional<std::string> WriteSampleArchiveFile(const std::filesystem::path& path) {
  errno = 0;
  FileSink sink(path);
  if (!sink.Ok()) {
    return std::string("cannot create the file") + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
  }
  DS_IOF_W writer(sink);
  WriteSampleArchive(writer);
  if (!writer.Ok() || !sink.Commit()) return std::string("cannot write the file");
  return std::nullopt;
}

}  // namespace tl::inspect
