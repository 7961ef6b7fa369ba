/*
 * Works out the media type of a response. content_type_for has sniff_content compare the body with
 * the kKinds table, and turns to the extension table when nothing matches or the name ends in
 * ".svg". Each kKinds row pairs a result with a matcher and the first match wins, so the order of
 * rows is part of the logic. Matchers read the body through bounds-checking helpers or test its
 * size first, so a body too short for a signature fails to match.
 */
#include "shell/scheme/content_type.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>

namespace vantoro {
namespace {

using Body = std::span<const std::uint8_t>;

// True when `sig` appears at `offset`. Signatures are written as string literals with
// escapes, so their length comes from the string_view, embedded NULs included.
bool at(Body b, std::size_t offset, std::string_view sig) {
    // Checking offset first keeps the subtraction from wrapping, and comparing the remainder
    // avoids a sum that could overflow for an offset taken from the file.
    if (b.size() < offset || b.size() - offset < sig.size()) return false;
    return std::equal(sig.begin(), sig.end(), b.begin() + static_cast<std::ptrdiff_t>(offset),
                      [](char s, std::uint8_t c) { return static_cast<std::uint8_t>(s) == c; });
}

// Literal overloads keep embedded NULs in the signature.
template <std::size_t N>
bool at(Body b, std::size_t offset, const char (&sig)[N]) {
    // N counts the terminating NUL of the literal, so "BM" has an N of 3 and a signature length of
    // 2.
    return at(b, offset, std::string_view(sig, N - 1));
}
bool starts(Body b, std::string_view sig) { return at(b, 0, sig); }
template <std::size_t N>
bool starts(Body b, const char (&sig)[N]) {
    return at(b, 0, std::string_view(sig, N - 1));
}

// Plain literals in this list become string_views that end at the first NUL, so a signature
// holding one must be given with an explicit length, as is_eot does.
bool any_at(Body b, std::size_t offset, std::initializer_list<std::string_view> sigs) {
    return std::any_of(sigs.begin(), sigs.end(), [&](std::string_view s) { return at(b, offset, s); });
}

// A read past the end gives 0 instead of failing; a caller for whom 0 is a match needs its own
// size check, as in is_bmp.
std::uint32_t le32(Body b, std::size_t o) {
    if (b.size() < o + 4) return 0;
    return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (static_cast<std::uint32_t>(b[o + 3]) << 24);
}
std::uint16_t le16(Body b, std::size_t o) {
    if (b.size() < o + 2) return 0;
    return static_cast<std::uint16_t>(b[o] | (b[o + 1] << 8));
}
std::uint16_t be16(Body b, std::size_t o) {
    if (b.size() < o + 2) return 0;
    return static_cast<std::uint16_t>((b[o] << 8) | b[o + 1]);
}

// --- executables and binaries

bool is_pe_dll(Body b) {
    // A DOS header holds the offset of the PE header at 0x3C. The word 22 bytes past that offset
    // carries the file's flags, where 0x2000 marks a DLL. The PE signature is tested before it, so
    // the flags count only where a PE header was found.
    std::uint32_t pe = le32(b, 0x3C);
    return starts(b, "MZ") && at(b, pe, std::string_view("PE\0\0", 4)) && (le16(b, pe + 22) & 0x2000);
}

bool is_wasm(Body b) { return starts(b, std::string_view("\0asm\x01\0\0\0", 8)); }
// The literal is split because "E" is a hex digit and would be taken into the escape before it.
bool is_elf(Body b) { return starts(b, "\x7f" "ELF"); }
// A DOS program without a PE header also counts, since is_pe_dll is false for it.
bool is_exe(Body b) { return starts(b, "MZ") && !is_pe_dll(b); }
bool is_dll(Body b) { return is_pe_dll(b); }
// Fat Mach-O shares the magic; a class file's major version (>= 45) tells them apart.
bool is_class(Body b) { return starts(b, "\xca\xfe\xba\xbe") && be16(b, 6) >= 45; }
bool is_bc(Body b) { return starts(b, "BC\xc0\xde") || starts(b, "\xde\xc0\x17\x0b"); }
// Thin files in both widths and byte orders, then the fat magic. A fat file with 2 architectures
// gives is_class the value 2, below its limit of 45, so it passes on to this matcher.
bool is_mach(Body b) {
    return starts(b, "\xfe\xed\xfa\xce") || starts(b, "\xfe\xed\xfa\xcf") || starts(b, "\xce\xfa\xed\xfe") ||
           starts(b, "\xcf\xfa\xed\xfe") || starts(b, "\xca\xfe\xba\xbe");
}
bool is_dex(Body b) { return starts(b, "dex\n") && b.size() > 7 && b[7] == 0; }
bool is_dey(Body b) { return starts(b, "dey\n") && b.size() > 7 && b[7] == 0; }
// DER certificate: SEQUENCE with a two-byte length holding the tbsCertificate SEQUENCE.
bool is_der(Body b) { return starts(b, "\x30\x82") && at(b, 4, "\x30\x82"); }
bool is_obj(Body b) { return starts(b, "\x4c\x01") || starts(b, "\x64\x86"); }
bool is_pem(Body b) { return starts(b, "-----BEGIN "); }
bool is_qcow2(Body b) { return starts(b, "QFI\xfb"); }

// --- ZIP containers told apart by their first entry or their entry names

bool zip_mimetype(Body b, std::string_view type) {
    // A local file header is 30 bytes long and the name follows it; the eight letters of
    // "mimetype" put the content at 38. This holds when the entry is first, stored uncompressed
    // and has no extra field.
    return starts(b, "PK\x03\x04") && at(b, 30, "mimetype") && at(b, 38, type);
}

// Whether some local file header's name starts with `prefix`.
bool zip_has_entry(Body b, std::string_view prefix) {
    if (!starts(b, "PK\x03\x04")) return false;
    for (std::size_t i = 0; i + 30 <= b.size(); ++i) {
        if (!at(b, i, "PK\x03\x04")) continue;
        std::size_t name_len = le16(b, i + 26);
        // The length test keeps the prefix from matching beyond the end of a shorter name.
        if (name_len >= prefix.size() && at(b, i + 30, prefix)) return true;
        // With the loop's own increment this moves 30 bytes, to the start of the name just
        // examined.
        i += 29;
    }
    return false;
}

bool is_epub(Body b) { return zip_mimetype(b, "application/epub+zip"); }
bool is_mobi(Body b) { return at(b, 60, "BOOKMOBI"); }

// --- images

bool is_jpg(Body b) { return starts(b, "\xff\xd8\xff"); }
// The first four bytes are a box length of 12, the size of the whole signature; the explicit 12
// keeps the leading NULs.
bool is_jp2(Body b) { return starts(b, std::string_view("\0\0\0\x0cjP  \r\n\x87\n", 12)); }
bool is_png(Body b) { return starts(b, "\x89PNG\r\n\x1a\n"); }
bool is_gif(Body b) { return starts(b, "GIF87a") || starts(b, "GIF89a"); }
// RIFF files share the first four bytes and then hold a size, so the form name at 8 tells WebP,
// AVI and WAV apart.
bool is_webp(Body b) { return starts(b, "RIFF") && at(b, 8, "WEBP"); }
bool is_tiff_header(Body b) { return starts(b, std::string_view("II*\0", 4)) || starts(b, std::string_view("MM\0*", 4)); }
// Such a file also passes is_tif, so this row must stay ahead of that one.
bool is_cr2(Body b) { return is_tiff_header(b) && at(b, 8, "CR\x02"); }
bool is_tif(Body b) { return is_tiff_header(b); }
// "BM" alone is too common in text; the two reserved words after the size are zero.
bool is_bmp(Body b) { return starts(b, "BM") && b.size() >= 14 && le32(b, 6) == 0; }
bool is_jxr(Body b) { return starts(b, "II\xbc"); }
bool is_psd(Body b) { return starts(b, "8BPS"); }
bool is_ico(Body b) { return starts(b, std::string_view("\0\0\x01\0", 4)); }

// ISO base media file: "ftyp" box at 4, major brand at 8, compatible brands after 16.
bool ftyp_major(Body b, std::initializer_list<std::string_view> brands) {
    return at(b, 4, "ftyp") && any_at(b, 8, brands);
}
bool ftyp_compatible(Body b, std::string_view brand) {
    if (!at(b, 4, "ftyp")) return false;
    std::size_t box = be16(b, 2) | (static_cast<std::size_t>(be16(b, 0)) << 16);
    box = std::min(box, b.size());
    // A box length of 24 gives brands at 16 and 20; the four bytes at 12 are a version and are
    // skipped.
    for (std::size_t o = 16; o + 4 <= box; o += 4)
        if (at(b, o, brand)) return true;
    return false;
}
// "mif1" and "msf1" are general brands, so for them the compatible list has to show whether the
// picture is AVIF.
bool is_avif(Body b) {
    return ftyp_major(b, {"avif", "avis"}) || (ftyp_major(b, {"mif1", "msf1"}) && ftyp_compatible(b, "avif"));
}
bool is_heif(Body b) {
    if (ftyp_major(b, {"heic", "heix", "hevc", "hevx", "heim", "heis", "hevm", "hevs"})) return true;
    // is_heif is tried before is_avif, so it has to refuse general-brand files that list "avif".
    return ftyp_major(b, {"mif1", "msf1"}) && !ftyp_compatible(b, "avif");
}
bool is_jxl(Body b) {
    return starts(b, "\xff\x0a") || starts(b, std::string_view("\0\0\0\x0cJXL \r\n\x87\n", 12));
}
bool is_ora(Body b) { return zip_mimetype(b, "image/openraster"); }
bool is_djvu(Body b) { return starts(b, "AT&TFORM") && at(b, 12, "DJV"); }
bool is_dwg(Body b) {
    auto digit = [&](std::size_t i) { return b.size() > i && b[i] >= '0' && b[i] <= '9'; };
    return starts(b, "AC10") && digit(4) && digit(5);
}

// --- video

bool is_mp4(Body b) {
    return ftyp_major(b, {"avc1", "dash", "iso2", "iso3", "iso4", "iso5", "iso6", "isom", "mmp4", "mp41",
                          "mp42", "mp4v", "mp71", "MSNV", "NDAS", "NDSC", "NSDC", "NDSH", "NDSM", "NDSP",
                          "NDSS", "NDXC", "NDXH", "NDXM", "NDXP", "NDXS", "F4V ", "F4P "});
}
bool is_m4v(Body b) { return ftyp_major(b, {"M4V ", "M4VH", "M4VP"}); }
// EBML header; the DocType element names the flavour.
bool ebml_doctype(Body b, std::string_view doctype) {
    if (!starts(b, "\x1a\x45\xdf\xa3")) return false;
    // Element ID 42 82, then a size byte with its top bit set, then the name: "webm" has length 4
    // and gives 0x84, "matroska" has length 8 and gives 0x88.
    std::string sig = std::string("\x42\x82") + static_cast<char>(0x80 | doctype.size()) + std::string(doctype);
    std::size_t limit = std::min<std::size_t>(b.size(), 64);
    for (std::size_t o = 4; o + sig.size() <= limit; ++o)
        if (at(b, o, sig)) return true;
    return false;
}
bool is_mkv(Body b) { return ebml_doctype(b, "matroska"); }
bool is_webm(Body b) { return ebml_doctype(b, "webm"); }
bool is_mov(Body b) {
    // Files without a QuickTime "ftyp" brand are recognised by the type of their first atom, which
    // follows a four-byte size.
    return ftyp_major(b, {"qt  "}) || any_at(b, 4, {"moov", "mdat", "free", "wide", "pnot", "skip"});
}
bool is_avi(Body b) { return starts(b, "RIFF") && at(b, 8, "AVI "); }
// The signature holds two NULs, which the array overload keeps; a view made from the bare pointer
// would end after ten bytes.
bool is_wmv(Body b) { return starts(b, "\x30\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c"); }
// The range for the fourth byte keeps icons out, whose first four bytes are 0, 0, 1, 0.
bool is_mpg(Body b) { return starts(b, std::string_view("\0\0\x01", 3)) && b.size() > 3 && b[3] >= 0xb0 && b[3] <= 0xbf; }
bool is_flv(Body b) { return starts(b, "FLV\x01"); }

// --- audio

bool is_midi(Body b) { return starts(b, "MThd"); }
// ID3 tag, or an MPEG audio frame sync with layer III.
bool is_mp3(Body b) {
    // Bytes ff fb pass: fb & e0 is e0, completing the sync bits, and fb & 06 is 02, the code for
    // layer III.
    return starts(b, "ID3") || (b.size() > 2 && b[0] == 0xff && (b[1] & 0xe0) == 0xe0 && (b[1] & 0x06) == 0x02);
}
bool is_m4a(Body b) { return ftyp_major(b, {"M4A "}); }
// 28 is the 27-byte page header plus a segment table of one byte. The row must precede is_ogg,
// which accepts the same file.
bool is_opus(Body b) { return starts(b, "OggS") && at(b, 28, "OpusHead"); }
bool is_ogg(Body b) { return starts(b, "OggS"); }
bool is_flac(Body b) { return starts(b, "fLaC"); }
bool is_wav(Body b) { return starts(b, "RIFF") && at(b, 8, "WAVE"); }
bool is_amr(Body b) { return starts(b, "#!AMR"); }
// In f1 and f9 the layer bits are 0, so is_mp3, tried earlier, refuses them.
bool is_aac(Body b) { return starts(b, "\xff\xf1") || starts(b, "\xff\xf9"); }
bool is_aiff(Body b) { return starts(b, "FORM") && (at(b, 8, "AIFF") || at(b, 8, "AIFC")); }
bool is_dsf(Body b) { return starts(b, "DSD "); }
bool is_ape(Body b) { return starts(b, "MAC "); }

// --- fonts

bool is_woff(Body b) { return starts(b, "wOFF"); }
bool is_woff2(Body b) { return starts(b, "wOF2"); }
bool is_ttf(Body b) { return starts(b, std::string_view("\0\x01\0\0\0", 5)); }
bool is_otf(Body b) { return starts(b, std::string_view("OTTO\0", 5)); }

// --- documents

// OLE compound file: the first directory sector names the streams of the document.
bool is_ole(Body b) { return starts(b, "\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1"); }
bool ole_has_stream(Body b, std::u16string_view name) {
    if (!is_ole(b)) return false;
    // A short body reads as 0 and is refused on the next line. A shift of 9 means sectors of 512
    // bytes.
    unsigned shift = le16(b, 0x1e);
    // A shift of at least 7 means a sector holds one 128-byte entry; the upper bound limits the
    // sector size.
    if (shift < 7 || shift > 16) return false;
    std::size_t sector = std::size_t{1} << shift;
    // The header takes the place of one sector, hence the + 1: directory sector 1 with 512-byte
    // sectors starts at 1024.
    std::size_t dir = (static_cast<std::size_t>(le32(b, 0x30)) + 1) * sector;
    // Visits one directory sector, four entries of 128 bytes when sectors have 512, and stops
    // early at the end of the body.
    for (std::size_t e = dir; e + 128 <= b.size() && e < dir + sector; e += 128) {
        std::size_t len = le16(b, e + 64);  // bytes, including the terminating NUL
        // "Book" needs (4 + 1) * 2 = 10 bytes, so "Workbook" with 18 is skipped before letters are
        // compared.
        if (len != (name.size() + 1) * 2) continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) same = le16(b, e + 2 * i) == name[i];
        if (same) return true;
    }
    return false;
}
bool is_doc(Body b) { return ole_has_stream(b, u"WordDocument"); }
bool is_xls(Body b) { return ole_has_stream(b, u"Workbook") || ole_has_stream(b, u"Book"); }
bool is_ppt(Body b) { return ole_has_stream(b, u"PowerPoint Document"); }
// Office packages are ZIP files whose main parts sit in a folder named for the document type, so
// one entry under it is enough.
bool is_docx(Body b) { return zip_has_entry(b, "word/"); }
bool is_xlsx(Body b) { return zip_has_entry(b, "xl/"); }
bool is_pptx(Body b) { return zip_has_entry(b, "ppt/"); }
bool is_odt(Body b) { return zip_mimetype(b, "application/vnd.oasis.opendocument.text"); }
bool is_ods(Body b) { return zip_mimetype(b, "application/vnd.oasis.opendocument.spreadsheet"); }
bool is_odp(Body b) { return zip_mimetype(b, "application/vnd.oasis.opendocument.presentation"); }

// --- archives

bool is_zip(Body b) { return starts(b, "PK") && any_at(b, 2, {"\x03\x04", "\x05\x06", "\x07\x08"}); }
bool is_tar(Body b) { return at(b, 257, "ustar"); }
bool is_par2(Body b) { return starts(b, std::string_view("PAR2\0PKT", 8)); }
bool is_rar(Body b) {
    return starts(b, std::string_view("Rar!\x1a\x07\0", 7)) || starts(b, std::string_view("Rar!\x1a\x07\x01\0", 8));
}
bool is_gz(Body b) { return starts(b, "\x1f\x8b\x08"); }
bool is_bz2(Body b) { return starts(b, "BZh"); }
bool is_bz3(Body b) { return starts(b, "BZ3v1"); }
bool is_7z(Body b) { return starts(b, "7z\xbc\xaf\x27\x1c"); }
bool is_xz(Body b) { return starts(b, std::string_view("\xfd" "7zXZ\0", 6)); }
bool is_pdf(Body b) { return starts(b, "%PDF"); }
// The fourth byte is the format version, which keeps plain text starting "FWS" out.
bool is_swf(Body b) {
    return any_at(b, 0, {"FWS", "CWS", "ZWS"}) && b.size() > 3 && b[3] >= 1 && b[3] <= 60;
}
bool is_rtf(Body b) { return starts(b, "{\\rtf"); }
bool is_eot(Body b) {
    return at(b, 34, "LP") &&
           any_at(b, 8, {std::string_view("\0\0\x01\0", 4), std::string_view("\x01\0\x02\0", 4),
                         std::string_view("\x02\0\x02\0", 4)});
}
bool is_ps(Body b) { return starts(b, "%!"); }
bool is_sqlite(Body b) { return starts(b, std::string_view("SQLite format 3\0", 16)); }
bool is_nes(Body b) { return starts(b, "NES\x1a"); }
bool is_crx(Body b) { return starts(b, "Cr24"); }
bool is_cab(Body b) { return starts(b, "MSCF") || starts(b, "ISc("); }
// A Debian package is an ar archive whose first member has this name, so its row precedes is_ar.
bool is_deb(Body b) { return starts(b, "!<arch>\ndebian-binary"); }
bool is_ar(Body b) { return starts(b, "!<arch>\n"); }
bool is_z(Body b) { return starts(b, "\x1f\xa0") || starts(b, "\x1f\x9d"); }
bool is_lz(Body b) { return starts(b, "LZIP"); }
bool is_rpm(Body b) { return starts(b, "\xed\xab\xee\xdb"); }
bool is_dcm(Body b) { return at(b, 128, "DICM"); }
// A frame, or a skippable frame (0x184D2A50..5F little-endian).
bool is_zst(Body b) {
    // Bytes 5e 2a 4d 18 pass as a skippable frame, because the low half of the first byte is
    // ignored.
    return starts(b, "\x28\xb5\x2f\xfd") || (b.size() >= 4 && (b[0] & 0xf0) == 0x50 && at(b, 1, "\x2a\x4d\x18"));
}
bool is_lz4(Body b) { return starts(b, "\x04\x22\x4d\x18"); }
// Octal 070707 is 0x71c7, so the binary form shows up as those two bytes in either order; the text
// forms spell the digits out.
bool is_cpio(Body b) {
    return any_at(b, 0, {"070707", "070701", "070702"}) || starts(b, "\xc7\x71") || starts(b, "\x71\xc7");
}

// --- text

bool is_space(std::uint8_t c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }

// Only the body's bytes are folded to upper case, so the signature must be given in upper case.
bool ascii_iequal_at(Body b, std::size_t offset, std::string_view upper_sig) {
    if (b.size() < offset || b.size() - offset < upper_sig.size()) return false;
    for (std::size_t i = 0; i < upper_sig.size(); ++i) {
        std::uint8_t c = b[offset + i];
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
        if (c != static_cast<std::uint8_t>(upper_sig[i])) return false;
    }
    return true;
}

bool is_html(Body b) {
    std::size_t i = 0;
    while (i < b.size() && is_space(b[i])) ++i;
    static constexpr std::array<std::string_view, 17> kSignatures = {
        "<!DOCTYPE HTML", "<HTML", "<HEAD", "<SCRIPT", "<IFRAME", "<H1",    "<DIV", "<FONT", "<TABLE",
        "<A",             "<STYLE", "<TITLE", "<B",    "<BODY",  "<BR", "<P", "<!--"};
    for (std::string_view sig : kSignatures) {
        std::size_t end = i + sig.size();
        // The byte after the signature must close or separate the tag, so "<B" accepts "<b>" but
        // not "<base>"; a body ending right there fails.
        if (ascii_iequal_at(b, i, sig) && end < b.size() && (b[end] == ' ' || b[end] == '>')) return true;
    }
    return false;
}

bool is_xml(Body b) {
    std::size_t i = 0;
    // Skips blanks and UTF-8 byte order marks in any order; each pass moves on or breaks, so the
    // loop ends.
    for (;;) {
        if (i < b.size() && is_space(b[i])) ++i;
        else if (at(b, i, "\xef\xbb\xbf")) i += 3;
        else break;
    }
    return ascii_iequal_at(b, i, "<?XML");
}

// A body starting "#!AMR" passes here too, but is_amr comes earlier in the table, so it is
// reported as audio.
bool is_shell_script(Body b) { return b.size() >= 3 && starts(b, "#!"); }

struct Kind {
    SniffedKind kind;
    bool (*matches)(Body);
};

// Narrow matchers stand before broad ones that accept the same bytes: class before mach, cr2
// before tif, doc, xls and ppt before the is_ole row, docx and odt before zip, deb before ar.
// Moving a broad row up would hide the narrow ones below it.
constexpr Kind kKinds[] = {
    {{"application/wasm", "wasm"}, is_wasm},
    {{"application/x-executable", "elf"}, is_elf},
    {{"application/vnd.microsoft.portable-executable", "exe"}, is_exe},
    {{"application/vnd.microsoft.portable-executable", "dll"}, is_dll},
    {{"application/java", "class"}, is_class},
    {{"application/x-llvm", "bc"}, is_bc},
    {{"application/x-mach-binary", "mach"}, is_mach},
    {{"application/vnd.android.dex", "dex"}, is_dex},
    {{"application/vnd.android.dey", "dey"}, is_dey},
    {{"application/x-x509-ca-cert", "der"}, is_der},
    {{"application/x-executable", "obj"}, is_obj},
    {{"application/x-x509-ca-cert", "pem"}, is_pem},
    {{"application/x-qemu-disk", "qcow2"}, is_qcow2},
    {{"application/epub+zip", "epub"}, is_epub},
    {{"application/x-mobipocket-ebook", "mobi"}, is_mobi},
    {{"image/jpeg", "jpg"}, is_jpg},
    {{"image/jp2", "jp2"}, is_jp2},
    {{"image/png", "png"}, is_png},
    {{"image/gif", "gif"}, is_gif},
    {{"image/webp", "webp"}, is_webp},
    {{"image/x-canon-cr2", "cr2"}, is_cr2},
    {{"image/tiff", "tif"}, is_tif},
    {{"image/bmp", "bmp"}, is_bmp},
    {{"image/vnd.ms-photo", "jxr"}, is_jxr},
    {{"image/vnd.adobe.photoshop", "psd"}, is_psd},
    {{"image/vnd.microsoft.icon", "ico"}, is_ico},
    {{"image/heif", "heif"}, is_heif},
    {{"image/avif", "avif"}, is_avif},
    {{"image/jxl", "jxl"}, is_jxl},
    {{"image/openraster", "ora"}, is_ora},
    {{"image/vnd.djvu", "djvu"}, is_djvu},
    {{"image/vnd.dwg", "dwg"}, is_dwg},
    {{"video/mp4", "mp4"}, is_mp4},
    {{"video/x-m4v", "m4v"}, is_m4v},
    {{"video/x-matroska", "mkv"}, is_mkv},
    {{"video/webm", "webm"}, is_webm},
    {{"video/quicktime", "mov"}, is_mov},
    {{"video/x-msvideo", "avi"}, is_avi},
    {{"video/x-ms-wmv", "wmv"}, is_wmv},
    {{"video/mpeg", "mpg"}, is_mpg},
    {{"video/x-flv", "flv"}, is_flv},
    {{"audio/midi", "midi"}, is_midi},
    {{"audio/mpeg", "mp3"}, is_mp3},
    {{"audio/m4a", "m4a"}, is_m4a},
    {{"audio/opus", "opus"}, is_opus},
    {{"audio/ogg", "ogg"}, is_ogg},
    {{"audio/x-flac", "flac"}, is_flac},
    {{"audio/x-wav", "wav"}, is_wav},
    {{"audio/amr", "amr"}, is_amr},
    {{"audio/aac", "aac"}, is_aac},
    {{"audio/x-aiff", "aiff"}, is_aiff},
    {{"audio/x-dsf", "dsf"}, is_dsf},
    {{"audio/x-ape", "ape"}, is_ape},
    {{"application/font-woff", "woff"}, is_woff},
    {{"application/font-woff", "woff2"}, is_woff2},
    {{"application/font-sfnt", "ttf"}, is_ttf},
    {{"application/font-sfnt", "otf"}, is_otf},
    {{"application/msword", "doc"}, is_doc},
    {{"application/vnd.openxmlformats-officedocument.wordprocessingml.document", "docx"}, is_docx},
    {{"application/vnd.ms-excel", "xls"}, is_xls},
    {{"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "xlsx"}, is_xlsx},
    {{"application/vnd.ms-powerpoint", "ppt"}, is_ppt},
    {{"application/vnd.openxmlformats-officedocument.presentationml.presentation", "pptx"}, is_pptx},
    {{"application/vnd.oasis.opendocument.text", "odt"}, is_odt},
    {{"application/vnd.oasis.opendocument.spreadsheet", "ods"}, is_ods},
    {{"application/vnd.oasis.opendocument.presentation", "odp"}, is_odp},
    {{"application/epub+zip", "epub"}, is_epub},
    {{"application/zip", "zip"}, is_zip},
    {{"application/x-tar", "tar"}, is_tar},
    {{"application/x-par2", "par2"}, is_par2},
    {{"application/vnd.rar", "rar"}, is_rar},
    {{"application/gzip", "gz"}, is_gz},
    {{"application/x-bzip2", "bz2"}, is_bz2},
    {{"application/vnd.bzip3", "bz3"}, is_bz3},
    {{"application/x-7z-compressed", "7z"}, is_7z},
    {{"application/x-xz", "xz"}, is_xz},
    {{"application/pdf", "pdf"}, is_pdf},
    {{"application/x-shockwave-flash", "swf"}, is_swf},
    {{"application/rtf", "rtf"}, is_rtf},
    {{"application/octet-stream", "eot"}, is_eot},
    {{"application/postscript", "ps"}, is_ps},
    {{"application/vnd.sqlite3", "sqlite"}, is_sqlite},
    {{"application/x-nintendo-nes-rom", "nes"}, is_nes},
    {{"application/x-google-chrome-extension", "crx"}, is_crx},
    {{"application/vnd.ms-cab-compressed", "cab"}, is_cab},
    {{"application/vnd.debian.binary-package", "deb"}, is_deb},
    {{"application/x-unix-archive", "ar"}, is_ar},
    {{"application/x-compress", "Z"}, is_z},
    {{"application/x-lzip", "lz"}, is_lz},
    {{"application/x-rpm", "rpm"}, is_rpm},
    {{"application/dicom", "dcm"}, is_dcm},
    {{"application/zstd", "zst"}, is_zst},
    {{"application/x-lz4", "lz4"}, is_lz4},
    {{"application/x-ole-storage", "msi"}, is_ole},
    {{"application/x-cpio", "cpio"}, is_cpio},
    {{"text/html", "html"}, is_html},
    {{"text/xml", "xml"}, is_xml},
    {{"text/x-shellscript", "sh"}, is_shell_script},
};
// Adding or removing a row needs this count changed with it.
static_assert(std::size(kKinds) == 98);

}  // namespace

// An empty body matches no row.
std::optional<SniffedKind> sniff_content(std::span<const std::uint8_t> body) {
    for (const Kind& k : kKinds)
        if (k.matches(body)) return k.kind;
    return std::nullopt;
}

std::string_view content_type_for_extension(std::string_view request_path) {
    auto dot = request_path.rfind('.');
    // "app.min.js" gives "js". Without a dot the whole path is compared, so "docs" finds no row
    // and ends as text/html.
    std::string_view ext = dot == std::string_view::npos ? request_path : request_path.substr(dot + 1);
    struct Row {
        std::string_view ext, type;
    };
    static constexpr Row kTable[] = {
        {"bin", "application/octet-stream"}, {"css", "text/css"},        {"less", "text/css"},
        {"sass", "text/css"},                {"styl", "text/css"},       {"csv", "text/csv"},
        {"html", "text/html"},               {"ico", "image/vnd.microsoft.icon"},
        {"js", "text/javascript"},           {"mjs", "text/javascript"}, {"json", "application/json"},
        {"jsonld", "application/ld+json"},   {"mp4", "video/mp4"},       {"rtf", "application/rtf"},
        {"svg", "image/svg+xml"},            {"txt", "text/plain"},
    };
    for (const Row& r : kTable)
        if (r.ext == ext) return r.type;
    return "text/html";
}

std::string_view content_type_for(std::span<const std::uint8_t> body, std::string_view request_path) {
    // An SVG that opens with "<?xml" would be sniffed as text/xml, so names ending in ".svg" skip
    // the sniffing and get image/svg+xml from the extension table.
    bool svg = request_path.size() >= 4 && request_path.substr(request_path.size() - 4) == ".svg";
    if (!svg)
        if (auto kind = sniff_content(body)) return kind->media_type;
    return content_type_for_extension(request_path);
}

}  // namespace vantoro
