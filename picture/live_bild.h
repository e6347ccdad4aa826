// The live picture: a progressive render of one job at a time on worker threads of its own, so
// whoever shows it (the editor, during a drag too) never waits for it. A job is a snapshot, its
// mapping, a palette and the picture settings; a new job drops the old one at once. Each job is
// drawn in passes over one histogram: a coarse pass of a few samples a pixel on all workers,
// then passes that double the samples until the job's quality is reached, each pass shaded into
// a frame the caller may fetch (the coarse one in a quick look, without the density estimation;
// the finer ones, and the picture at rest, in the settings' own). The shading runs on a thread of its own beside the next pass, and
// every job taken shows at least its coarse frame, so a hand that never rests still sees the
// picture follow. The work pieces are seeded by their number, so the frame at rest
// is the same however the passes fell and however many workers drew it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "model/bild_einstellungen.h"
#include "picture/abbildung.h"
#include "picture/farbe.h"
#include "picture/schattierung.h"
#include "picture/schnappschuss.h"

namespace farnwerk {

struct Live_Auftrag {
  Attraktor_Modell modell;
  Bild_Abbildung abbildung;
  Palette_RGB palette{};
  Bild_Einstellungen einstellungen;  // drawn at one sample cell a pixel, without alpha
  double qualitaet = 60;             // samples a pixel at rest
  double grob = 2;                   // samples a pixel of the first pass
  uint64_t seed = 1;
};

// One shaded frame: breite * hoehe pixels of 3 bytes, rows from the top.
struct Live_Stand {
  std::vector<uint8_t> rgb;
  int breite = 0, hoehe = 0;
  Farbe_RGB hg;
  uint64_t pixel = 0;   // pixels that took a hit
  uint64_t auftrag = 0; // the job it shows
  bool fertig = false;  // all of the job's samples are in
};

// Steps of the chaos game a work piece runs.
constexpr uint64_t Live_Stueck = 16384;

class Live_Bild {
 public:
  // threads: workers (0: one fewer than the machine's cores, at least one).
  explicit Live_Bild(int threads = 0);
  ~Live_Bild();
  Live_Bild(const Live_Bild&) = delete;
  Live_Bild& operator=(const Live_Bild&) = delete;

  // Takes a new job, dropping the one before (its pieces in flight end within one piece);
  // returns the job's number, counted from 1.
  uint64_t Setzen(Live_Auftrag auftrag);
  // No job: the workers stop and no frame comes any more.
  void Anhalten();
  // The same job's samples shaded anew with other settings of the same kernel (Gleicher_Kern):
  // at once here when all its samples are in, else by its next frame. False without a job.
  bool Neu_Schattieren(const Bild_Einstellungen& e);
  // The newest frame since the last call; false when none is new. A frame may show a job
  // older than the newest (the newest's first frame is not shaded yet), never one from before
  // the last Anhalten.
  bool Holen(Live_Stand& out);
  // Whether the current job's last frame is shaded (or there is no job) and fetched.
  bool Ruht() const;
  // Whether the current job's last frame is shaded (it may still wait to be fetched).
  bool Fertig() const;
  uint64_t Schritte() const { return schritte_.load(); }  // steps run in all
  int Threads() const { return static_cast<int>(arbeiter_.size()); }

 private:
  struct Job;
  // What the shader is to shade: a job's summed samples after a pass.
  struct Schatten_Auftrag {
    std::shared_ptr<Job> job;
    std::shared_ptr<const std::vector<uint32_t>> summe;
    bool fertig = false;
    bool grob = false;  // the first pass: shaded without the density estimator, which costs the most
    uint64_t proben = 0;  // the samples of the drawn regions in the sum
  };
  static uint64_t Proben(const Job& j, uint64_t stuecke);
  void Dirigent();
  void Arbeiter(int id);
  void Schattierer();
  std::shared_ptr<const std::vector<uint32_t>> Summieren(const Job& j);
  Live_Stand Schattieren_Zu(const Job& j, const Schattierung& s, const std::vector<uint32_t>& summe, bool fertig,
                            int threads) const;

  mutable std::mutex mx_;
  std::condition_variable cv_;          // the conductor waits for a job
  std::condition_variable cv_pass_;     // workers wait for a pass, the conductor for its end
  std::condition_variable cv_schatten_; // the shader waits for samples
  std::shared_ptr<Job> neu_;            // waiting to be taken
  std::shared_ptr<Job> laeuft_;         // being drawn (or at rest)
  uint64_t nummer_ = 0;
  uint64_t halt_ = 0;                   // Anhalten calls: frames of jobs from before are dropped
  std::atomic<bool> ende_{false};
  std::atomic<bool> abbruch_{false};    // a newer job (or none) waits: drop a refining pass
  // The pass the workers share: the job's pieces up to pass_bis_, taken one at a time; a coarse
  // pass is never dropped, so every job taken shows at least one frame.
  std::shared_ptr<Job> pass_job_;
  uint64_t pass_ = 0, pass_bis_ = 0;
  bool pass_abbrechbar_ = false;
  int pass_teilnehmer_ = 0;             // workers 0 .. this - 1 take part
  std::atomic<uint64_t> pass_naechstes_{0};
  int pass_offen_ = 0;                  // workers still in the pass
  Schatten_Auftrag schatten_neu_;       // waiting for the shader (a newer one replaces it)
  bool ruht_ = true;
  Live_Stand stand_;
  bool stand_neu_ = false;
  std::atomic<uint64_t> schritte_{0};
  std::vector<std::vector<uint32_t>> privat_;  // each worker's histogram, kept from job to job
  std::vector<uint64_t> privat_auftrag_;       // the job each one counts for
  std::vector<std::thread> arbeiter_;
  std::thread dirigent_, schattierer_;
};

// Whether two settings draw the same histogram (only the shading differs).
bool Gleicher_Kern(const Bild_Einstellungen& a, const Bild_Einstellungen& b);

}  // namespace farnwerk
