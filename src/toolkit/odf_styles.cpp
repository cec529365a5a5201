#include "toolkit/odf_styles.h"

#include <zip.h>

#include <QByteArray>
#include <QFile>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct ZipDiscard {
  void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ZipDiscard>;

QByteArray ReadEntry(zip_t* archive, const char* name) {
  zip_stat_t stat;
  if (zip_stat(archive, name, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return {};
  std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> file(zip_fopen(archive, name, 0), zip_fclose);
  if (!file) return {};
  QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
  return zip_fread(file.get(), data.data(), stat.size) == zip_int64_t(stat.size) ? data : QByteArray();
}

bool WriteEntry(zip_t* archive, const char* name, const QByteArray& data) {
  // The archive copies the bytes when it is closed; until then they must live.
  void* copy = malloc(size_t(data.size()));
  if (!copy) return false;
  memcpy(copy, data.constData(), size_t(data.size()));
  zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
  if (!source) {
    free(copy);
    return false;
  }
  if (zip_file_add(archive, name, source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
    zip_source_free(source);
    return false;
  }
  return true;
}

QByteArray StylesXml(const QString& asianFace) {
  const QByteArray face = asianFace.toHtmlEscaped().toUtf8();
  return QByteArrayLiteral(
             "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
             "<office:document-styles xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
             "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
             "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.2\">\n"
             "  <office:font-face-decls>\n"
             "    <style:font-face style:name=\"Asian\" svg:font-family=\"&apos;") +
         face +
         QByteArrayLiteral(
             "&apos;\"/>\n"
             "  </office:font-face-decls>\n"
             "  <office:styles>\n"
             "    <style:default-style style:family=\"paragraph\">\n"
             "      <style:text-properties style:font-name-asian=\"Asian\" style:language-asian=\"zh\" "
             "style:country-asian=\"CN\" fo:language=\"zh\" fo:country=\"CN\"/>\n"
             "    </style:default-style>\n"
             "  </office:styles>\n"
             "</office:document-styles>\n");
}

// The first paragraph of the body becomes a heading; Qt writes no paragraph inside another.
bool TitleAsHeading(QByteArray& content) {
  const qsizetype body = content.indexOf("<office:text>");
  const qsizetype start = body < 0 ? -1 : content.indexOf("<text:p ", body);
  const qsizetype end = start < 0 ? -1 : content.indexOf("</text:p>", start);
  if (end < 0) return false;
  content.replace(end, 9, "</text:h>");
  content.replace(start, 8, "<text:h text:outline-level=\"1\" ");
  return true;
}

bool ListStyles(QByteArray& manifest) {
  if (manifest.contains("\"styles.xml\"")) return true;
  const qsizetype end = manifest.lastIndexOf("</manifest:manifest>");
  if (end < 0) return false;
  manifest.insert(end, " <manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>\n");
  return true;
}

}  // namespace

bool SetChineseOdfStyles(const QString& path, const QString& asianFace) {
  int error = 0;
  Archive archive(zip_open(QFile::encodeName(path).constData(), 0, &error));
  if (!archive) return false;
  QByteArray content = ReadEntry(archive.get(), "content.xml");
  QByteArray manifest = ReadEntry(archive.get(), "META-INF/manifest.xml");
  if (!TitleAsHeading(content) || !ListStyles(manifest)) return false;
  if (!WriteEntry(archive.get(), "content.xml", content) || !WriteEntry(archive.get(), "styles.xml", StylesXml(asianFace)) ||
      !WriteEntry(archive.get(), "META-INF/manifest.xml", manifest))
    return false;
  // Written whole to a new file that then takes the old one's place.
  if (zip_close(archive.get()) != 0) return false;
  archive.release();
  return true;
}
