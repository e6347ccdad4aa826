// RGB PNG writing and reading with libpng.
#include "platform/png_rgb.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/cp437.h"
#include "platform/dos.h"

namespace farnwerk::platform {

namespace {

constexpr int kMaxSeite = 1 << 16;

void Fehler(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void Warnung(png_structp, png_const_charp) {}

// libpng reports errors by longjmp: no object with a destructor lives in this frame.
bool Schreiben(std::FILE* f, int width, int height, const uint8_t* rgb, int kanaele) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Fehler, Warnung);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  // Rendered pictures are smooth: a fast level compresses them nearly as well as the best.
  png_set_compression_level(png, 6);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               kanaele == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, rgb + static_cast<size_t>(y) * static_cast<size_t>(width) * kanaele);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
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
  if (png_get_bit_depth(png, info) != 8 || (typ != PNG_COLOR_TYPE_RGB && typ != PNG_COLOR_TYPE_RGBA) ||
      w == 0 || h == 0 || w > kMaxSeite || h > kMaxSeite) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  if (typ == PNG_COLOR_TYPE_RGBA && kanaele == 3) png_set_strip_alpha(png);
  if (typ == PNG_COLOR_TYPE_RGB && kanaele == 4) png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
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

void Melden(std::string* fehler, const std::string& text) {
  if (fehler) *fehler = text;
}

}  // namespace

namespace {

bool Png_Schreiben(const std::string& path, int width, int height, const uint8_t* rgb, int kanaele,
                   std::string* fehler) {
  if (path.empty() || width <= 0 || height <= 0 || width > kMaxSeite || height > kMaxSeite || !rgb) {
    Melden(fehler, Cp437("ungültige Bildgröße oder leerer Dateiname"));
    return false;
  }
  namespace fs = std::filesystem;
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
  const fs::path ziel(datei);
  const fs::path dir = ziel.has_parent_path() ? ziel.parent_path() : fs::path(".");
  std::string temp = (dir / ("." + ziel.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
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
  if (ok && !Schreiben(f, width, height, rgb, kanaele)) ok = false;
  if (f) {
    if (std::fflush(f) != 0 || fsync(fileno(f)) != 0) ok = false;
    if (std::fclose(f) != 0) ok = false;
  }
  const int fehlernr = errno;
  if (ok && std::rename(temp.c_str(), datei.c_str()) != 0) {
    Melden(fehler, WriteFailureText(path, errno));
    ::unlink(temp.c_str());
    return false;
  }
  if (!ok) {
    Melden(fehler, WriteFailureText(path, fehlernr));
    ::unlink(temp.c_str());
    return false;
  }
  return true;
}

bool Png_Lesen(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb, int kanaele) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const bool ok = Lesen(f, width, height, rgb, kanaele);
  std::fclose(f);
  return ok;
}

}  // namespace

bool WritePngRgb(const std::string& path, int width, int height, const uint8_t* rgb, std::string* fehler) {
  return Png_Schreiben(path, width, height, rgb, 3, fehler);
}

bool WritePngRgba(const std::string& path, int width, int height, const uint8_t* rgba, std::string* fehler) {
  return Png_Schreiben(path, width, height, rgba, 4, fehler);
}

bool ReadPngRgb(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgb) {
  return Png_Lesen(path, width, height, rgb, 3);
}

bool ReadPngRgba(const std::string& path, int& width, int& height, std::vector<uint8_t>& rgba) {
  return Png_Lesen(path, width, height, rgba, 4);
}

}  // namespace farnwerk::platform
