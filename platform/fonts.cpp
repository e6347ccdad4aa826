// Stroked fonts: a reader for the Hershey .jhf format and the table of loaded faces.
//
// A .jhf glyph record is: a 5-character number (ignored, glyphs are taken in order from
// ASCII 32), a 3-character vertex count n, then n pairs of characters, each coordinate offset
// by 'R'. The first pair is the left and right bound, every later pair a vertex; the pair " R"
// lifts the pen. Long records may be wrapped onto continuation lines, so a record is read until
// it holds its 2n characters, whatever the line breaks.
//
// Font numbers: 0 (default) and 2 (small) are both served by the simplex roman face and are
// required (rowmans.jhf: futural.jhf has the same letters, but its period, comma and colon
// float above the baseline, and a raised period reads as a minus in the table); 1 (triplex), 3 (sans serif) and 4 (gothic) load when their files are there and
// otherwise fall back to the simplex face.
#include "platform/fonts.h"

#include <fstream>
#include <iterator>
#include <memory>

#include "platform/dos.h"
#include "platform/graph.h"

namespace farnwerk::platform {
namespace {

constexpr int kFontCount = 5;
constexpr const char* kFiles[kFontCount] = {"rowmans.jhf", "rowmant.jhf", "rowmans.jhf",
                                            "futuram.jhf", "gothiceng.jhf"};
constexpr bool kRequired[kFontCount] = {true, false, true, false, false};
constexpr size_t kMaxFileSize = 1 << 20;  // real faces are a few KB; anything huge is not one

std::array<std::shared_ptr<const HersheyFace>, kFontCount> faces;

bool IsDigitOrSpace(char c) { return c == ' ' || (c >= '0' && c <= '9'); }

// Reads one physical line starting at pos (without its CR LF); false at end of text.
bool NextLine(const std::string& text, size_t& pos, std::string& line) {
  if (pos >= text.size()) return false;
  size_t end = text.find('\n', pos);
  if (end == std::string::npos) end = text.size();
  line.assign(text, pos, end - pos);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pos = end + 1;
  return true;
}

bool BlankLine(const std::string& line) {
  return line.find_first_not_of(" \t") == std::string::npos;
}

// Decodes one glyph from its 2n coordinate characters.
bool DecodeGlyph(const std::string& data, int n, HersheyGlyph& g) {
  for (char c : data)
    if (c < ' ' || c > '~') return false;
  g = HersheyGlyph{};
  g.left = data[0] - 'R';
  g.right = data[1] - 'R';
  if (g.right < g.left) return false;
  std::vector<HersheyPoint> stroke;
  bool first = true;
  for (int i = 1; i < n; ++i) {
    const char cx = data[2 * i], cy = data[2 * i + 1];
    if (cx == ' ' && cy == 'R') {
      if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
      stroke.clear();
      continue;
    }
    const HersheyPoint p{static_cast<int8_t>(cx - 'R'), static_cast<int8_t>(cy - 'R')};
    stroke.push_back(p);
    if (first) {
      g.inkMinX = g.inkMaxX = p.x;
      g.inkMinY = g.inkMaxY = p.y;
      first = false;
    } else {
      g.inkMinX = std::min<int>(g.inkMinX, p.x);
      g.inkMaxX = std::max<int>(g.inkMaxX, p.x);
      g.inkMinY = std::min<int>(g.inkMinY, p.y);
      g.inkMaxY = std::max<int>(g.inkMaxY, p.y);
    }
  }
  if (!stroke.empty()) g.strokes.push_back(std::move(stroke));
  // A few glyphs of the data have no width at all (triplex 'J'); give them their ink's.
  if (g.right == g.left && g.HasInk()) {
    g.left = g.inkMinX - 2;
    g.right = g.inkMaxX + 2;
  }
  return true;
}

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.clear();
  char buf[4096];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxFileSize) return false;
  }
  return !in.bad();
}

}  // namespace

bool ParseJhf(const std::string& text, HersheyFace& face) {
  size_t pos = 0;
  size_t count = 0;
  std::string line;
  while (NextLine(text, pos, line)) {
    if (BlankLine(line)) continue;
    if (line.size() < 8) return false;
    for (int i = 0; i < 8; ++i)
      if (!IsDigitOrSpace(line[i])) return false;
    const std::string countField = line.substr(5, 3);
    if (countField.find_first_not_of(' ') == std::string::npos) return false;
    const int n = std::stoi(countField);  // digits and spaces only, checked above
    if (n < 1) return false;
    const size_t need = 2 * static_cast<size_t>(n);
    std::string data = line.substr(8);
    std::string more;
    while (data.size() < need) {
      if (!NextLine(text, pos, more)) return false;  // record cut short
      data += more;
    }
    // Whatever follows the record on its last line may only be blanks.
    if (data.find_first_not_of(' ', need) != std::string::npos) return false;
    data.resize(need);
    if (count < face.glyphs.size() && !DecodeGlyph(data, n, face.glyphs[count])) return false;
    ++count;
  }
  if (count < 95) return false;
  if (count == 95) face.glyphs[95] = HersheyGlyph{};
  const HersheyGlyph& h = face.Glyph('H');
  if (!h.HasInk() || h.inkMaxY <= h.inkMinY) return false;
  face.baseline = h.inkMaxY;
  face.capTop = h.inkMinY;
  return true;
}

int LoadFonts(const std::string& dir) {
  UnloadFonts();
  std::array<std::shared_ptr<const HersheyFace>, kFontCount> loaded;
  for (int f = 0; f < kFontCount; ++f) {
    for (int e = 0; e < f; ++e)
      if (loaded[e] && std::string(kFiles[e]) == kFiles[f]) loaded[f] = loaded[e];
    if (loaded[f]) continue;
    const std::string path = DosPath(dir.empty() ? kFiles[f] : dir + "/" + kFiles[f]);
    std::string text;
    auto face = std::make_shared<HersheyFace>();
    if (ReadFile(path, text) && ParseJhf(text, *face)) {
      loaded[f] = std::move(face);
    } else if (kRequired[f]) {
      return grFileNotFound;
    }
  }
  for (int f = 0; f < kFontCount; ++f) faces[f] = loaded[f] ? loaded[f] : loaded[SmallFont];
  return grOk;
}

void UnloadFonts() {
  for (auto& f : faces) f.reset();
  ResetTextSettings();
}

const HersheyFace* FontFace(int font) {
  if (font < 0 || font >= kFontCount) font = SmallFont;
  return faces[font].get();
}

}  // namespace farnwerk::platform
