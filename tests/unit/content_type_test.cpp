/*
 * Checks how a response gets its media type, first from the leading bytes alone and then from
 * bytes and path together. The sniffing tests feed in text signatures, files freshly written by
 * command-line tools, and hand-made headers, all through one helper that turns "no match" into an
 * empty string. The last test covers the order of decisions: an svg path first, then the sniffed
 * kind, then the extension, then text/html.
 */
#include "shell/scheme/content_type.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vantoro {
namespace {

// The span borrows the string's storage, so the string must outlive it. The length comes from the
// view, so zero bytes inside a body are kept.
std::span<const std::uint8_t> bytes(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// An empty string stands for "not recognised", which is what the empty type in the tables below
// expects.
std::string sniffed(std::string_view body) {
    auto kind = sniff_content(bytes(body));
    return kind ? std::string(kind->media_type) : "";
}

// A file that can't be opened reads as an empty string, so it shows up as a wrong type in the
// caller's comparison rather than as a read error.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ContentSniffer, html_needs_a_signature_then_space_or_angle_bracket) {
    const char* signatures[] = {"<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",
                                "<DIV",           "<FONT", "<TABLE", "<A",    "<STYLE", "<TITLE",
                                "<B",             "<BODY", "<BR",    "<P",    "<!--"};
    // Some signatures begin others, such as <B with <BODY and <BR. Each must match by itself, in
    // either case, and only when the byte after it ends the tag name.
    for (std::string sig : signatures) {
        std::string lower = sig;
        // tolower is undefined for negative values other than EOF, and char may be signed, hence
        // the cast.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        SCOPED_TRACE(sig);
        EXPECT_EQ(sniffed(sig + ">"), "text/html");
        EXPECT_EQ(sniffed(" \t\n\f\r" + lower + " rest"), "text/html");
        EXPECT_EQ(sniffed(sig), "");            // a byte must follow the signature
        EXPECT_EQ(sniffed(sig + "\n"), "");     // and it must be a space or ">"
        EXPECT_EQ(sniffed("\v" + sig + ">"), "");  // vertical tab is not skipped
    }
    EXPECT_EQ(sniffed("<!doctype html>\n<html lang=\"en-IN\">"), "text/html");
    // <B also begins this text but is followed by an O, so a short signature that fails mustn't
    // end the search before <BODY is tried.
    EXPECT_EQ(sniffed("<bOdY class=x>"), "text/html");
    EXPECT_EQ(sniffed("<htmlx>"), "");
    EXPECT_EQ(sniffed("x<html>"), "");
    EXPECT_EQ(sniffed(""), "");
}

TEST(ContentSniffer, xml_and_shell_script_kinds) {
    // For XML, white space and byte order marks may come first in any mix, but the five characters
    // of <?xml must all be there, in either case. A script line gets no such leeway: #! has to be
    // at offset 0 with at least one byte after it. SVG markup isn't recognised from its bytes,
    // which is why the path decides for it in the last test.
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\"?><a/>", "text/xml"},
        {"\xef\xbb\xbf<?XML version=\"1.0\"?>", "text/xml"},
        {" \n\xef\xbb\xbf \xef\xbb\xbf<?xMl ", "text/xml"},
        {"<?xm", ""},
        {"\v<?xml", ""},
        {"#!/bin/sh\necho hi\n", "text/x-shellscript"},
        {"#!x", "text/x-shellscript"},
        {"#!", ""},
        {" #!/bin/sh", ""},
        {"#!AMR\n", "audio/amr"},  // the binary kinds come first
        {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", ""},
        {"plain words", ""},
    };
    for (const auto& [body, type] : cases) EXPECT_EQ(sniffed(body), type) << body;
}

// Binary kinds from real files written by standard tools (ImageMagick, Python's standard
// library, binutils, dpkg-deb), so the signatures are checked against what tools emit.
TEST(ContentSniffer, recognises_files_made_by_standard_tools) {
    namespace fs = std::filesystem;
    // mkdtemp writes the unique name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/vantoro-sniff-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    const std::string py = "python3 -c ";
    struct Case {
        const char* file;
        std::string command;
        const char* type;
    };
    // The rows run in order in one directory, and the tar row packs the s.zip made earlier, so it
    // must stay after the zip row. The epub and odt rows write the mimetype entry first and
    // uncompressed, which leaves its text readable near the start of the archive. The docx row
    // deflates its entries, but a zip keeps entry names in plain form, so word/ is still visible.
    // The .deb is itself an ar archive and must get the narrower type.
    const Case cases[] = {
        {"s.png", "convert -size 3x2 xc:red s.png", "image/png"},
        {"s.gif", "convert -size 3x2 xc:red s.gif", "image/gif"},
        {"s.jpg", "convert -size 3x2 xc:red s.jpg", "image/jpeg"},
        {"s.bmp", "convert -size 3x2 xc:red s.bmp", "image/bmp"},
        {"s.tif", "convert -size 3x2 xc:red s.tif", "image/tiff"},
        {"s.webp", "convert -size 3x2 xc:red s.webp", "image/webp"},
        {"s.ico", "convert -size 3x2 xc:red s.ico", "image/vnd.microsoft.icon"},
        {"s.psd", "convert -size 3x2 xc:red s.psd", "image/vnd.adobe.photoshop"},
        {"s.jp2", "convert -size 3x2 xc:red s.jp2", "image/jp2"},
        {"s.heic", "convert -size 16x16 xc:red s.heic", "image/heif"},
        {"s.avif", "convert -size 16x16 xc:red s.avif", "image/avif"},
        {"s.zip", py + "'import zipfile; zipfile.ZipFile(\"s.zip\",\"w\").writestr(\"a.txt\",\"hi\")'",
         "application/zip"},
        {"s.epub",
         py + "'import zipfile; z=zipfile.ZipFile(\"s.epub\",\"w\"); z.writestr(\"mimetype\",\"application/epub+zip\"); "
              "z.writestr(\"META-INF/container.xml\",\"<x/>\")'",
         "application/epub+zip"},
        {"s.odt",
         py + "'import zipfile; z=zipfile.ZipFile(\"s.odt\",\"w\"); "
              "z.writestr(\"mimetype\",\"application/vnd.oasis.opendocument.text\"); z.writestr(\"content.xml\",\"<x/>\")'",
         "application/vnd.oasis.opendocument.text"},
        {"s.docx",
         py + "'import zipfile; z=zipfile.ZipFile(\"s.docx\",\"w\",zipfile.ZIP_DEFLATED); "
              "z.writestr(\"[Content_Types].xml\",\"<x/>\"*50); z.writestr(\"word/document.xml\",\"<w/>\")'",
         "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"s.xlsx",
         py + "'import zipfile; z=zipfile.ZipFile(\"s.xlsx\",\"w\"); "
              "z.writestr(\"[Content_Types].xml\",\"<x/>\"); z.writestr(\"xl/workbook.xml\",\"<w/>\")'",
         "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"s.tar", py + "'import tarfile; t=tarfile.open(\"s.tar\",\"w\",format=tarfile.USTAR_FORMAT); t.add(\"s.zip\")'",
         "application/x-tar"},
        {"s.gz", py + "'import gzip; open(\"s.gz\",\"wb\").write(gzip.compress(b\"hi\"))'", "application/gzip"},
        {"s.bz2", py + "'import bz2; open(\"s.bz2\",\"wb\").write(bz2.compress(b\"hi\"))'", "application/x-bzip2"},
        {"s.xz", py + "'import lzma; open(\"s.xz\",\"wb\").write(lzma.compress(b\"hi\"))'", "application/x-xz"},
        {"s.sqlite",
         py + "'import sqlite3; c=sqlite3.connect(\"s.sqlite\"); c.execute(\"create table t(x)\"); c.commit()'",
         "application/vnd.sqlite3"},
        {"s.wav",
         py + "'import wave; w=wave.open(\"s.wav\",\"wb\"); w.setnchannels(1); w.setsampwidth(2); "
              "w.setframerate(8000); w.writeframes(bytes(16)); w.close()'",
         "audio/x-wav"},
        {"s.a", "echo hi > member.txt && ar rc s.a member.txt", "application/x-unix-archive"},
        {"s.deb",
         "mkdir -p pkg/DEBIAN && printf 'Package: s\\nVersion: 1\\nArchitecture: all\\nMaintainer: t <t@t>\\n"
         "Description: s\\n' > pkg/DEBIAN/control && dpkg-deb -Zgzip --build pkg s.deb >/dev/null",
         "application/vnd.debian.binary-package"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string cmd = "cd '" + dir.string() + "' && " + c.command + " 2>/dev/null";
        // A tool that is missing or fails ends the test here; without this check it would look
        // like a sniffing error.
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        EXPECT_EQ(sniffed(read_file(dir / c.file)), c.type);
    }
    // On Linux this path leads to the running test program, which serves as a ready-made
    // executable sample.
    EXPECT_EQ(sniffed(read_file("/proc/self/exe")), "application/x-executable");
    fs::remove_all(dir);
}

// Hand-made headers for kinds no standard tool here writes; the order matters where one
// format is a refinement of another.
TEST(ContentSniffer, magic_numbers_and_their_order) {
    // Bodies with zero bytes that matter are built with an explicit length, because a plain
    // literal ends at its first zero: "fLaC\0\0\0\x22" arrives as the four letters alone. The
    // literals before ftyp are split since f is a hex digit and would be read as part of the \x18
    // escape. Some marks sit deep in the data: OpusHead at 6 + 22 = 28 and DICM at 128. The last
    // two rows show that BM or FWS followed by ordinary text isn't enough.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("\0asm\x01\0\0\0", 8), "application/wasm"},
        {std::string("\xca\xfe\xba\xbe\0\0\0\x34", 8), "application/java"},
        {std::string("\xca\xfe\xba\xbe\0\0\0\x02", 8), "application/x-mach-binary"},  // fat binary
        {"\xcf\xfa\xed\xfe\x07\0\0\x01", "application/x-mach-binary"},
        {"MZ\x90", "application/vnd.microsoft.portable-executable"},
        {"%PDF-1.7\n", "application/pdf"},
        {"%!PS-Adobe-3.0", "application/postscript"},
        {"{\\rtf1\\ansi", "application/rtf"},
        {"-----BEGIN CERTIFICATE-----", "application/x-x509-ca-cert"},
        {std::string("\0\0\0\x18" "ftypmp42", 12), "video/mp4"},
        {std::string("\0\0\0\x18" "ftypM4A ", 12), "audio/m4a"},
        {std::string("\0\0\0\x14" "ftypqt  ", 12), "video/quicktime"},
        {std::string("OggS\0\x02", 6) + std::string(22, '\0') + "OpusHead", "audio/opus"},
        {std::string("OggS\0\x02", 6), "audio/ogg"},
        {"fLaC\0\0\0\x22", "audio/x-flac"},
        {"ID3\x04\0", "audio/mpeg"},
        {"\xff\xfb\x90\x64", "audio/mpeg"},
        {"\xff\xf1\x50\x80", "audio/aac"},
        {std::string("\x1a\x45\xdf\xa3\x9f\x42\x86\x81\x01\x42\x82\x84webm", 16), "video/webm"},
        {std::string("\x1a\x45\xdf\xa3\x9f\x42\x82\x88matroska", 16), "video/x-matroska"},
        {"7z\xbc\xaf\x27\x1c\0\x04", "application/x-7z-compressed"},
        {std::string("Rar!\x1a\x07\x01\0", 8), "application/vnd.rar"},
        {"\x28\xb5\x2f\xfd\x04\0", "application/zstd"},
        {"\x04\x22\x4d\x18\x64\x40", "application/x-lz4"},
        {"wOF2\0\x01\0\0", "application/font-woff"},
        {std::string("\0\x01\0\0\0\x0f", 6), "application/font-sfnt"},
        {"!<arch>\ndebian-binary   ", "application/vnd.debian.binary-package"},
        {"!<arch>\nfoo.o/", "application/x-unix-archive"},
        {std::string(128, '\0') + "DICM", "application/dicom"},
        {"070701000000", "application/x-cpio"},
        {"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + std::string(24, '\0'), "application/x-ole-storage"},
        {"BM plain text that starts like a bitmap", ""},
        {"FWSomething in plain text", ""},
    };
    // The narrower kind has to win over the general one: OpusHead over plain Ogg, and
    // debian-binary over a plain ar archive. After CA FE BA BE the next four bytes decide, with
    // 0x34 giving Java and 2 giving Mach-O.
    for (const auto& [body, type] : cases) EXPECT_EQ(sniffed(body), type) << body;
}

TEST(ContentType, svg_paths_skip_the_sniffer_and_extensions_match_exactly) {
    const std::string html = "<!doctype html><p>x</p>";
    const std::string png("\x89PNG\r\n\x1a\n", 8);
    struct Case {
        std::string body;
        const char* path;
        const char* type;
    };
    // A body of "x" matches no signature, so those rows show the extension at work. It is the text
    // after the last dot, compared with case: a.tar.gz yields gz and dir.js/file yields js/file,
    // neither of which is known, so both fall back to text/html. The PNG bytes named x.txt stay
    // image/png because a sniffed kind beats the extension, yet the same bytes named logo.svg
    // become SVG.
    const Case cases[] = {
        {html, "index.html", "text/html"},   {html, "chart.svg", "image/svg+xml"},
        {png, "logo.svg", "image/svg+xml"},  {png, "x.txt", "image/png"},
        {"a{}", "a.css", "text/css"},        {"a{}", "a.less", "text/css"},
        {"a{}", "a.sass", "text/css"},       {"a{}", "a.styl", "text/css"},
        {"1,2", "a.csv", "text/csv"},        {"x", "a.html", "text/html"},
        {"x", "a.ico", "image/vnd.microsoft.icon"},
        {"x", "a.js", "text/javascript"},    {"x", "a.mjs", "text/javascript"},
        {"x", "a.json", "application/json"}, {"x", "a.jsonld", "application/ld+json"},
        {"x", "a.mp4", "video/mp4"},         {"x", "a.rtf", "application/rtf"},
        {"x", "a.bin", "application/octet-stream"},
        {"x", "a.txt", "text/plain"},        {"x", "a.CSS", "text/html"},
        {"x", "a.tar.gz", "text/html"},      {"x", "css", "text/css"},  // no "." -> whole path
        {"x", "dir.js/file", "text/html"},   {"x", "", "text/html"},
    };
    // The path is printed on failure because many rows share the same body.
    for (const Case& c : cases) EXPECT_EQ(content_type_for(bytes(c.body), c.path), c.type) << c.path;
}

}  // namespace
}  // namespace vantoro
