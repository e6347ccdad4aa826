// PNG writing (our own chunks around zlib's deflate, in bands on all cores) and reading with libpng.
#include "platform/png_rgb.h"

#include <png.h>
#include <zlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/zwischendateien.h"

namespace farnwerk::platform {

namespace {

// Either side may reach 65536 itself. Png_Schreiben checks this before encoding and Lesen before
// allocating. A row is then at most 65536 * 4 channels * 2 bytes = 524288 bytes, plus its filter
// byte.
constexpr int kMaxSeite = 1 << 16;

// libpng requires that an error handler does not return. The jump lands in the setjmp branch of
// Lesen or Text_Lesen, which cleans up and returns false; the message itself is dropped.
void Fehler(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warnung(png_structp, png_const_charp) {}

// ---- writing: rows filtered and deflated in bands on all cores, one zlib stream ----

void U32_Anhaengen(std::vector<uint8_t>& d, uint32_t v) {
  // Most significant byte first, as PNG and the zlib trailer want it: 0x01020304 is appended as 01
  // 02 03 04.
  for (int k = 3; k >= 0; --k) d.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A chunk: length, type, data, CRC over type and data.
void Chunk(std::vector<uint8_t>& d, const char* typ, const uint8_t* daten, size_t n) {
  // The length counts the data alone, without the type or the CRC. Taking start after it keeps the
  // length out of the checksum as well.
  U32_Anhaengen(d, static_cast<uint32_t>(n));
  const size_t start = d.size();
  d.insert(d.end(), typ, typ + 4);
  if (n) d.insert(d.end(), daten, daten + n);
  U32_Anhaengen(d, static_cast<uint32_t>(crc32(0L, d.data() + start, static_cast<uInt>(n + 4))));
}

// Predicts from left (a), above (b) and above left (c) whichever lies nearest to a + b - c. For a
// = 10, b = 20, c = 10 that is 20, so b wins. Ties must go to a, then b, then c, because the
// decoder repeats the same choice.
inline int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// One row filtered as the format allows; the filter whose bytes, read as signed, sum smallest
// in magnitude (the usual heuristic: it tends to the best compression).
void Zeile_Filtern(const uint8_t* zeile, const uint8_t* oben, size_t n, int bpp, uint8_t* aus, uint8_t* probe) {
  uint64_t bestes = UINT64_MAX;
  for (int typ = 0; typ <= 4; ++typ) {
    // Type 0 goes straight into aus and, as the first candidate, always beats the starting
    // maximum. Later types are tried in probe and copied over only when strictly better, so a tie
    // keeps the lower type. Both buffers need n + 1 bytes.
    uint8_t* z = typ == 0 ? aus : probe;
    z[0] = static_cast<uint8_t>(typ);
    uint64_t summe = 0;
    for (size_t i = 0; i < n; ++i) {
      // Neighbours are bpp bytes apart, so a sample is compared with the same channel of the next
      // pixel: with bpp 3, byte 4 looks at byte 1. Neighbours outside the picture count as 0.
      const int x = zeile[i], a = i >= size_t(bpp) ? zeile[i - bpp] : 0, b = oben ? oben[i] : 0,
                c = oben && i >= size_t(bpp) ? oben[i - bpp] : 0;
      int v = x;
      switch (typ) {
        case 1: v = x - a; break;
        case 2: v = x - b; break;
        case 3: v = x - ((a + b) >> 1); break;
        case 4: v = x - Paeth(a, b, c); break;
        default: break;
      }
      // Differences wrap modulo 256, which the decoder undoes by adding. 5 - 10 = -5 is stored as
      // 251 and adds 256 - 251 = 5 to the sum.
      const uint8_t u = static_cast<uint8_t>(v);
      z[1 + i] = u;
      summe += u < 128 ? u : 256 - u;
    }
    if (summe < bestes) {
      bestes = summe;
      if (typ != 0) std::memcpy(aus, probe, n + 1);
    }
  }
}

// The picture's rows as the format stores them: big-endian samples, 16 bits from host order.
void Zeile_Roh(const Png_Bild& b, int y, uint8_t* aus) {
  // Counts samples, not bytes; at 16 bits aus must therefore hold 2 * n bytes.
  const size_t n = size_t(b.breite) * b.kanaele;
  if (b.tiefe == 8) {
    std::memcpy(aus, b.pixel8 + size_t(y) * n, n);
    return;
  }
  const uint16_t* q = b.pixel16 + size_t(y) * n;
  for (size_t i = 0; i < n; ++i) {
    aus[2 * i] = static_cast<uint8_t>(q[i] >> 8);
    aus[2 * i + 1] = static_cast<uint8_t>(q[i]);
  }
}

// One band's result, filled by a single thread. ok stays false if Band_Packen gives up early.
// adler and roh describe the filtered bytes before compression, filter bytes included, which
// Kodieren needs to join the checksums.
struct Band_Ergebnis {
  std::vector<uint8_t> daten;  // raw deflate, ending byte-aligned (or with the final block)
  uLong adler = 1;
  size_t roh = 0;
  bool ok = false;
};

// Rows [y0, y1) filtered and deflated; the 32 KB before them primes the dictionary, as if the
// stream had run through them, so bands cost the compression almost nothing.
void Band_Packen(const Png_Bild& b, int y0, int y1, bool letztes, int stufe, Band_Ergebnis& e) {
  const size_t n = size_t(b.breite) * b.kanaele * (b.tiefe / 8);
  const int bpp = b.kanaele * (b.tiefe / 8);
  std::vector<uint8_t> oben(n), zeile(n), probe(n + 1);
  std::vector<uint8_t> gefiltert(size_t(y1 - y0) * (n + 1));
  // The dictionary: the filtered rows just above (the previous band's last ones).
  std::vector<uint8_t> vorher;
  if (y0 > 0) {
    // Enough rows to cover deflate's 32768-byte window, if that many exist. For 1000 RGB pixels a
    // filtered row takes 3001 bytes, so 32768 / 3001 + 1 = 11 rows give 33011 bytes.
    const int vz = std::min<int>(y0, static_cast<int>(32768 / (n + 1) + 1));
    vorher.resize(size_t(vz) * (n + 1));
    std::vector<uint8_t> o2(n);
    // These rows must come out byte for byte as the previous band filtered them, since the decoder
    // will have exactly those bytes in its window. That takes the raw row above the first of them
    // too, as the choice of filter depends on it.
    if (y0 - vz > 0) Zeile_Roh(b, y0 - vz - 1, o2.data());
    for (int j = 0; j < vz; ++j) {
      const int y = y0 - vz + j;
      Zeile_Roh(b, y, zeile.data());
      Zeile_Filtern(zeile.data(), y > 0 ? o2.data() : nullptr, n, bpp, &vorher[size_t(j) * (n + 1)], probe.data());
      // Filters refer to the unfiltered row above, so the raw row just used becomes the upper one.
      std::swap(o2, zeile);
    }
    // The band's first row is filtered against its true upper neighbour although that belongs to
    // another band; only row 0 has none.
    Zeile_Roh(b, y0 - 1, oben.data());
  }
  for (int y = y0; y < y1; ++y) {
    Zeile_Roh(b, y, zeile.data());
    Zeile_Filtern(zeile.data(), y > 0 ? oben.data() : nullptr, n, bpp, &gefiltert[size_t(y - y0) * (n + 1)],
                  probe.data());
    std::swap(oben, zeile);
  }
  e.roh = gefiltert.size();
  e.adler = adler32(adler32(0L, Z_NULL, 0), gefiltert.data(), static_cast<uInt>(gefiltert.size()));
  z_stream z{};
  // Negative window bits give raw deflate with a 32 KB window and no zlib header or trailer, so
  // the bands can be strung together. Kodieren adds both once for the whole stream.
  if (deflateInit2(&z, stufe, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  if (!vorher.empty()) {
    const size_t d = std::min<size_t>(vorher.size(), 32768);
    deflateSetDictionary(&z, vorher.data() + vorher.size() - d, static_cast<uInt>(d));
  }
  // The output must fit in one deflate call. The extra 64 bytes leave room for the flush marker,
  // which the bound for a finished stream need not include.
  e.daten.resize(deflateBound(&z, static_cast<uLong>(gefiltert.size())) + 64);
  z.next_in = gefiltert.data();
  z.avail_in = static_cast<uInt>(gefiltert.size());
  z.next_out = e.daten.data();
  z.avail_out = static_cast<uInt>(e.daten.size());
  // A sync flush ends on a byte boundary without marking a final block, so the next band can
  // follow directly. Finishing any band but the last would end the stream for the decoder there.
  const int r = deflate(&z, letztes ? Z_FINISH : Z_SYNC_FLUSH);
  e.ok = letztes ? r == Z_STREAM_END : r == Z_OK && z.avail_in == 0;
  e.daten.resize(e.daten.size() - z.avail_out);
  deflateEnd(&z);
}

// The whole file in memory.
bool Kodieren(const Png_Bild& b, std::vector<uint8_t>& datei) {
  static const uint8_t kSignatur[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  datei.assign(kSignatur, kSignatur + 8);
  std::vector<uint8_t> kopf;
  U32_Anhaengen(kopf, static_cast<uint32_t>(b.breite));
  U32_Anhaengen(kopf, static_cast<uint32_t>(b.hoehe));
  kopf.push_back(static_cast<uint8_t>(b.tiefe));
  kopf.push_back(b.kanaele == 4 ? 6 : 2);  // RGB with alpha, RGB
  // Compression method, filter method and no interlacing, which brings the header to its fixed 13
  // bytes.
  kopf.insert(kopf.end(), {0, 0, 0});
  Chunk(datei, "IHDR", kopf.data(), kopf.size());
  for (const auto& [schluessel, text] : b.texte) {
    // zTXt: keyword, 0, method 0, the text deflated as a zlib stream.
    std::vector<uint8_t> t(schluessel.begin(), schluessel.end());
    t.push_back(0);
    t.push_back(0);
    // compress2 takes n as the room available and returns the length used, to which t is then cut.
    uLongf n = compressBound(static_cast<uLong>(text.size()));
    const size_t start = t.size();
    t.resize(start + n);
    if (compress2(t.data() + start, &n, reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()),
                  9) != Z_OK)
      return false;
    t.resize(start + n);
    Chunk(datei, "zTXt", t.data(), t.size());
  }
  // Bands of at least 256 KB of rows, a few per thread so that uneven ones even out.
  const size_t zeile = size_t(b.breite) * b.kanaele * (b.tiefe / 8) + 1;
  // hardware_concurrency may return 0 when the number is unknown.
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int min_zeilen = static_cast<int>(std::max<size_t>(1, (size_t(256) << 10) / zeile));
  // At 1000 x 1000 RGB, 262144 / 3001 = 87 rows make the minimum, and 1000 / 87 gives 11 bands,
  // fewer if 4 * threads is less. The count never exceeds the height, so no band is empty.
  const int baender = std::clamp(b.hoehe / min_zeilen, 1, 4 * threads);
  std::vector<Band_Ergebnis> teile(baender);
  // Hands out band numbers. Each index goes to one thread, which writes only its own element of
  // teile, so no lock is needed; the joins below must come before teile is read.
  std::atomic<int> naechstes{0};
  auto arbeit = [&] {
    for (int i; (i = naechstes.fetch_add(1)) < baender;)
      Band_Packen(b, int(int64_t(b.hoehe) * i / baender), int(int64_t(b.hoehe) * (i + 1) / baender), i + 1 == baender,
                  6, teile[i]);
  };
  std::vector<std::thread> pool;
  // Counts from 1 because the calling thread works through bands as well.
  for (int t = 1; t < std::min(threads, baender); ++t) pool.emplace_back(arbeit);
  arbeit();
  for (auto& t : pool) t.join();
  // The zlib header the raw bands lack.
  std::vector<uint8_t> strom = {0x78, 0x9C};
  uLong adler = adler32(0L, Z_NULL, 0);
  for (const Band_Ergebnis& e : teile) {
    if (!e.ok) return false;
    strom.insert(strom.end(), e.daten.begin(), e.daten.end());
    // Joins the checksums without reading the data again. It needs the uncompressed length of the
    // piece being appended, and the bands must come in picture order.
    adler = adler32_combine(adler, e.adler, static_cast<z_off_t>(e.roh));
  }
  U32_Anhaengen(strom, static_cast<uint32_t>(adler));
  // IDAT chunks of at most 8 MB.
  constexpr size_t kIdat = size_t(8) << 20;
  // The cuts may fall anywhere, even inside a band, since a decoder joins the IDAT contents: 20 MB
  // become chunks of 8, 8 and 4.
  for (size_t i = 0; i < strom.size(); i += kIdat)
    Chunk(datei, "IDAT", strom.data() + i, std::min(kIdat, strom.size() - i));
  Chunk(datei, "IEND", nullptr, 0);
  return true;
}

bool Lesen(std::FILE* f, int& width, int& height, std::vector<uint8_t>& rgb, int kanaele) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fehler, Warnung);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  uint8_t* zeilen = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(zeilen);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  const int typ = png_get_color_type(png, info);
  // Palette, grey and 16-bit pictures are refused here, and the size is checked before memory is
  // requested for it.
  if (png_get_bit_depth(png, info) != 8 || (typ != PNG_COLOR_TYPE_RGB && typ != PNG_COLOR_TYPE_RGBA) ||
      w == 0 || h == 0 || w > kMaxSeite || h > kMaxSeite) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  // At most one of these two applies; afterwards a row has exactly w * kanaele bytes, which the
  // buffer size relies on.
  if (typ == PNG_COLOR_TYPE_RGBA && kanaele == 3) png_set_strip_alpha(png);
  if (typ == PNG_COLOR_TYPE_RGB && kanaele == 4) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  // Must follow the conversions above, so that they take effect for the rows.
  png_read_update_info(png, info);
  zeilen = static_cast<uint8_t*>(std::malloc(size_t(w) * h * kanaele));
  if (!zeilen) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  for (png_uint_32 y = 0; y < h; ++y) png_read_row(png, zeilen + size_t(y) * w * kanaele, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  rgb.assign(zeilen, zeilen + size_t(w) * h * kanaele);
  std::free(zeilen);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

// The text of a text chunk before the image data (compressed or not) with this keyword.
bool Text_Lesen(std::FILE* f, const std::string& schluessel, std::string& text, bool& gefunden) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fehler, Warnung);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  // Stops at the first image data, so no pixels are decoded.
  png_read_info(png, info);
  png_textp texte = nullptr;
  int n = 0;
  png_get_text(png, info, &texte, &n);
  gefunden = false;
  // The first match wins when a keyword occurs twice.
  for (int i = 0; i < n && !gefunden; ++i)
    if (schluessel == texte[i].key) {
      // For international text chunks libpng leaves text_length at 0 and fills itxt_length
      // instead. The text belongs to info, so it is copied before info is destroyed.
      text.assign(texte[i].text, texte[i].text_length ? texte[i].text_length : texte[i].itxt_length);
      gefunden = true;
    }
  png_destroy_read_struct(&png, &info, nullptr);
  // True means the file could be read; whether the keyword was there is told by gefunden alone.
  return true;
}

// Callers may pass null when they do not want the reason.
void Melden(std::string* fehler, const std::string& text) {
  if (fehler) *fehler = text;
}

}  // namespace

namespace {

bool Png_Schreiben(const std::string& path, const Png_Bild& b, std::string* fehler) {
  // Depth 8 needs pixel8 and depth 16 needs pixel16; any other depth fails. The encoder divides
  // and indexes by these values without checking them again.
  if (path.empty() || b.breite <= 0 || b.hoehe <= 0 || b.breite > kMaxSeite || b.hoehe > kMaxSeite ||
      (b.kanaele != 3 && b.kanaele != 4) || !(b.tiefe == 8 ? b.pixel8 != nullptr : b.tiefe == 16 && b.pixel16)) {
    Melden(fehler, Cp437("ungültige Bildgröße oder leerer Dateiname"));
    return false;
  }
  // Through a symbolic link to the file it names: the picture replaces that file, the link stays.
  std::string datei;
  if (int e = 0; !FollowLinks(path, datei, &e)) {
    Melden(fehler, WriteFailureText(path, e));
    return false;
  }
  struct stat alt {};
  const bool gibt_es = ::stat(datei.c_str(), &alt) == 0;
  if (gibt_es && !S_ISREG(alt.st_mode)) {
    Melden(fehler, ErrnoText(EINVAL));
    return false;
  }
  // Encoded before the temporary exists, so an interrupted run leaves one only for the write.
  std::vector<uint8_t> daten;
  if (!Kodieren(b, daten)) {
    Melden(fehler, WriteFailureText(path, ENOMEM));
    return false;
  }
  std::string temp;
  const int fd = CreateTemp(datei, temp);
  if (fd < 0) {
    Melden(fehler, WriteFailureText(path, errno));
    return false;
  }
  // mkstemp makes the file private; give it the mode of the file it replaces, or a new file's.
  const mode_t mask = umask(0);
  umask(mask);
  bool ok = fchmod(fd, gibt_es ? (alt.st_mode & 07777) : (0666 & ~mask)) == 0;
  std::FILE* f = fdopen(fd, "wb");
  if (!f) {
    ::close(fd);
    ok = false;
  }
  if (ok && std::fwrite(daten.data(), 1, daten.size(), f) != daten.size()) ok = false;
  // fflush hands the data to the system and fsync to the disk. Both come before the rename, so the
  // target name does not come to stand for data still unwritten.
  if (f && (std::fflush(f) != 0 || fsync(fileno(f)) != 0)) ok = false;
  int fehlernr = errno;
  // Renamed while it is still open and locked, so no cleaner takes it for a dead writer's.
  if (ok && std::rename(temp.c_str(), datei.c_str()) != 0) {
    fehlernr = errno;
    ok = false;
  }
  if (!ok) ::unlink(temp.c_str());
  ForgetTemp(temp);
  if (f && std::fclose(f) != 0 && ok) {
    fehlernr = errno;
    ok = false;
  }
  if (!ok) {
    Melden(fehler, WriteFailureText(path, fehlernr));
    return false;
  }
  return true;
}

// A file that cannot be opened and one that Lesen refuses both give false, with the output
// arguments unchanged.
bool Png_Lesen(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb, int kanaele) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool ok = Lesen(f, width, height, rgb, kanaele);
  std::fclose(f);
  return ok;
}

}  // namespace

// Relies on the defaults of Png_Bild, 3 channels of 8 bits. The pixels are not copied into it, so
// rgb must stay valid until the call returns.
bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* fehler) {
  Png_Bild b;
  b.breite = width;
  b.hoehe = height;
  b.pixel8 = rgb;
  return Png_Schreiben(path, b, fehler);
}

bool WritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba, std::string* fehler) {
  Png_Bild b;
  b.breite = width;
  b.hoehe = height;
  b.kanaele = 4;
  b.pixel8 = rgba;
  return Png_Schreiben(path, b, fehler);
}

// The way to 16-bit samples and text chunks, which the two functions above do not offer.
bool WritePng(const std::string& path, const Png_Bild& bild, std::string* fehler) {
  return Png_Schreiben(path, bild, fehler);
}

// KeinPng also covers a file that cannot be opened or is damaged before its image data; KeinText
// means a readable PNG without the keyword.
Png_Text_Ergebnis ReadPngText(const std::string& path, const std::string& schluessel, std::string& text) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Png_Text_Ergebnis::KeinPng;
  uint8_t sig[8] = {};
  const bool png = std::fread(sig, 1, 8, f) == 8 && png_sig_cmp(sig, 0, 8) == 0;
  bool gefunden = false;
  // Text_Lesen expects the signature again, hence the rewind after the 8 bytes tested above.
  const bool ok = png && (std::rewind(f), Text_Lesen(f, schluessel, text, gefunden));
  std::fclose(f);
  if (!ok) return Png_Text_Ergebnis::KeinPng;
  return gefunden ? Png_Text_Ergebnis::Ok : Png_Text_Ergebnis::KeinText;
}

bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  return Png_Lesen(path, width, height, rgb, 3);
}

bool ReadPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
  return Png_Lesen(path, width, height, rgba, 4);
}

}  // namespace farnwerk::platform
