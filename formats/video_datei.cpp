// The video writer and reader over libavformat, libavcodec and libswscale.
#include "formats/video_datei.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace farnwerk {

namespace {

// Only s is lowered, so e must be given in lower case: "A.WEBM" matches ".webm".
bool Endung(const std::string& s, const char* e) {
  const size_t n = std::strlen(e);
  if (s.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != e[i]) return false;
  return true;
}

std::string Fehlertext(int e) {
  char t[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(e, t, sizeof t);
  return t;
}

}  // namespace

bool Video_Name(const std::string& pfad) { return Endung(pfad, ".mp4") || Endung(pfad, ".webm"); }

// Owns all the library objects of one export. Video_Oeffnen fills it step by step, so on a failure
// some pointers are still null; sws is made by the first Video_Bild, and n is the number and time
// stamp of the next frame.
struct Video {
  std::string pfad, temp;
  AVFormatContext* fc = nullptr;
  AVCodecContext* cc = nullptr;
  AVStream* st = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* pkt = nullptr;
  SwsContext* sws = nullptr;
  int kanaele = 0;
  int breite = 0, hoehe = 0;  // the pictures'; the video's are even
  int64_t n = 0;
  std::vector<uint8_t> puffer;  // a picture padded to even sides
  bool kopf = false;            // the header is written
};

namespace {

// Takes a half-built Video too, since the library's free calls accept null pointers. The temporary
// file is not touched; the callers remove or rename it.
void Freigeben(Video* v) {
  if (!v) return;
  sws_freeContext(v->sws);
  av_frame_free(&v->frame);
  av_packet_free(&v->pkt);
  avcodec_free_context(&v->cc);
  if (v->fc) {
    // Freeing the format context does not close its output, so that comes first. After
    // Video_Schliessen pb is already null and this is skipped.
    if (v->fc->pb) avio_closep(&v->fc->pb);
    avformat_free_context(v->fc);
  }
  delete v;
}

// Sends a frame (or the end, frame nullptr) and writes the packets that come out.
bool Senden(Video* v, AVFrame* frame, std::string& meldung) {
  // The encoder may hold frames back, so one frame in can mean no packet or several out. The loop
  // therefore takes packets until the encoder wants more input (EAGAIN) or, after the null frame,
  // is drained (EOF).
  int e = avcodec_send_frame(v->cc, frame);
  if (e < 0) {
    meldung = "Videokodierung: " + Fehlertext(e);
    return false;
  }
  for (;;) {
    e = avcodec_receive_packet(v->cc, v->pkt);
    if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return true;
    if (e < 0) {
      meldung = "Videokodierung: " + Fehlertext(e);
      return false;
    }
    // The muxer may have chosen another time base for the stream when the header was written. With
    // 1/25 in the encoder and 1/12800 in the stream, time stamp 3 becomes 1536.
    av_packet_rescale_ts(v->pkt, v->cc->time_base, v->st->time_base);
    v->pkt->stream_index = v->st->index;
    e = av_interleaved_write_frame(v->fc, v->pkt);
    av_packet_unref(v->pkt);
    if (e < 0) {
      meldung = "Video nicht geschrieben: " + Fehlertext(e);
      return false;
    }
  }
}

}  // namespace

Video* Video_Oeffnen(const std::string& pfad, int breite, int hoehe, double fps, std::string& meldung) {
  const bool webm = Endung(pfad, ".webm");
  if (!Video_Name(pfad)) {
    meldung = "Video: .mp4 oder .webm erwartet";
    return nullptr;
  }
  // The negated comparison refuses a NaN rate as well.
  if (breite < 1 || hoehe < 1 || breite > 16384 || hoehe > 16384 || !(fps > 0 && fps <= 1000)) {
    meldung = "Video: ungültige Größe oder Bildrate";
    return nullptr;
  }
  av_log_set_level(AV_LOG_ERROR);
  Video* v = new Video;
  v->pfad = pfad;
  v->breite = breite;
  v->hoehe = hoehe;
  // The temporary file beside the target, so the rename stays on one file system.
  const size_t schnitt = pfad.find_last_of('/');
  const std::string ordner = schnitt == std::string::npos ? "" : pfad.substr(0, schnitt + 1);
  std::string muster = ordner + ".farnwerk-video.XXXXXX";
  // mkstemp creates the file and puts its real name into muster in place of the X's.
  const int fd = mkstemp(muster.data());
  if (fd < 0) {
    meldung = "Video kann nicht angelegt werden: " + std::string(std::strerror(errno));
    delete v;
    return nullptr;
  }
  // The video gets the permissions a new file gets, not the temporary's private ones.
  const mode_t maske = umask(0);
  umask(maske);
  fchmod(fd, 0666 & ~maske);
  ::close(fd);
  v->temp = muster;
  // For failures once the temporary file exists: it is removed first, because Freigeben deletes v
  // and its name with it.
  auto fehler = [&](const std::string& m) -> Video* {
    meldung = m;
    std::remove(v->temp.c_str());
    Freigeben(v);
    return nullptr;
  };
  // The format is named outright, as the temporary name has no ending to tell it from.
  if (avformat_alloc_output_context2(&v->fc, nullptr, webm ? "webm" : "mp4", v->temp.c_str()) < 0 || !v->fc)
    return fehler("Videoformat nicht verfügbar");
  const char* namen_mp4[] = {"libx264", "h264", "mpeg4", nullptr};
  const char* namen_webm[] = {"libvpx-vp9", "libvpx", nullptr};
  const AVCodec* codec = nullptr;
  // The lists are in order of preference; the first encoder this FFmpeg has is taken.
  for (const char** n = webm ? namen_webm : namen_mp4; *n && !codec; ++n) codec = avcodec_find_encoder_by_name(*n);
  if (!codec) return fehler(webm ? "kein VP9- oder VP8-Kodierer vorhanden" : "kein H.264- oder MPEG-4-Kodierer vorhanden");
  v->st = avformat_new_stream(v->fc, nullptr);
  v->cc = avcodec_alloc_context3(codec);
  if (!v->st || !v->cc) return fehler("Video: kein Speicher");
  // 4:2:0 colour halves both sides, so they are rounded up to even: 641 becomes 642, 640 stays.
  v->cc->width = (breite + 1) / 2 * 2;
  v->cc->height = (hoehe + 1) / 2 * 2;
  v->cc->pix_fmt = AV_PIX_FMT_YUV420P;
  // The rate becomes a fraction, 29.97 for example 2997/100. Its inverse is the time base, so one
  // tick is one frame and the time stamps simply count frames.
  const AVRational rate = av_d2q(fps, 100000);
  v->cc->time_base = av_inv_q(rate);
  v->cc->framerate = rate;
  // A keyframe at least every two seconds: 50 frames at 25 fps. At 0.1 fps the product rounds to
  // 0, hence the lower bound of 1.
  v->cc->gop_size = std::max(1, static_cast<int>(std::lround(2 * fps)));
  v->cc->thread_count = 0;
  v->st->time_base = v->cc->time_base;
  v->st->avg_frame_rate = rate;
  if (std::strcmp(codec->name, "libx264") == 0) {
    av_opt_set(v->cc->priv_data, "preset", "medium", 0);
    av_opt_set(v->cc->priv_data, "crf", "18", 0);
  } else if (std::strcmp(codec->name, "libvpx-vp9") == 0 || std::strcmp(codec->name, "libvpx") == 0) {
    v->cc->bit_rate = 0;
    av_opt_set(v->cc->priv_data, "crf", "24", 0);
    av_opt_set(v->cc->priv_data, "deadline", "good", 0);
    av_opt_set(v->cc->priv_data, "cpu-used", "4", 0);
    av_opt_set(v->cc->priv_data, "row-mt", "1", 0);
  } else {
    // Eight bits a second for each pixel, 2457600 for 640 x 480. The product is taken in 64 bits
    // because 16384 x 16384 x 8 is already 2^31.
    v->cc->bit_rate = int64_t(v->cc->width) * v->cc->height * 8;
  }
  // Such containers keep the codec's setup data in their header. The flag must be set before
  // avcodec_open2, and the parameters are copied after it, when that data exists.
  if (v->fc->oformat->flags & AVFMT_GLOBALHEADER) v->cc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  int e = avcodec_open2(v->cc, codec, nullptr);
  if (e < 0) return fehler("Videokodierer: " + Fehlertext(e));
  if (avcodec_parameters_from_context(v->st->codecpar, v->cc) < 0) return fehler("Video: Parameter");
  e = avio_open(&v->fc->pb, v->temp.c_str(), AVIO_FLAG_WRITE);
  if (e < 0) return fehler("Video kann nicht geschrieben werden: " + Fehlertext(e));
  e = avformat_write_header(v->fc, nullptr);
  if (e < 0) return fehler("Video kann nicht geschrieben werden: " + Fehlertext(e));
  v->kopf = true;
  v->frame = av_frame_alloc();
  v->pkt = av_packet_alloc();
  if (!v->frame || !v->pkt) return fehler("Video: kein Speicher");
  v->frame->format = v->cc->pix_fmt;
  v->frame->width = v->cc->width;
  v->frame->height = v->cc->height;
  if (av_frame_get_buffer(v->frame, 0) < 0) return fehler("Video: kein Speicher");
  return v;
}

bool Video_Bild(Video* v, const uint8_t* rgb, int kanaele, std::string& meldung) {
  if (!v || (kanaele != 3 && kanaele != 4)) return false;
  const int W = v->cc->width, H = v->cc->height;
  // The converter depends on the channel count, so it is built at the first picture and again when
  // the count changes.
  if (!v->sws || v->kanaele != kanaele) {
    sws_freeContext(v->sws);
    v->sws = sws_getContext(W, H, kanaele == 4 ? AV_PIX_FMT_RGBA : AV_PIX_FMT_RGB24, W, H, AV_PIX_FMT_YUV420P,
                            SWS_BICUBIC, nullptr, nullptr, nullptr);
    v->kanaele = kanaele;
    if (!v->sws) {
      meldung = "Video: Farbumwandlung nicht verfügbar";
      return false;
    }
  }
  const uint8_t* quelle = rgb;
  if (W != v->breite || H != v->hoehe) {
    // An odd side: the last column or row once more.
    v->puffer.resize(size_t(W) * H * kanaele);
    // For a 5 x 3 picture in a 6 x 4 video, row 3 is read from row 2 again and column 5 repeats
    // column 4.
    for (int y = 0; y < H; ++y) {
      const uint8_t* z = rgb + size_t(std::min(y, v->hoehe - 1)) * v->breite * kanaele;
      uint8_t* o = v->puffer.data() + size_t(y) * W * kanaele;
      std::memcpy(o, z, size_t(v->breite) * kanaele);
      if (W != v->breite) std::memcpy(o + size_t(v->breite) * kanaele, z + size_t(v->breite - 1) * kanaele, kanaele);
    }
    quelle = v->puffer.data();
  }
  // The encoder may still hold the buffers of the frame sent before; this gives the frame its own
  // copy then, so that the new picture does not overwrite one waiting to be encoded.
  if (av_frame_make_writable(v->frame) < 0) {
    meldung = "Video: kein Speicher";
    return false;
  }
  const uint8_t* ebenen[1] = {quelle};
  const int schritt[1] = {W * kanaele};
  sws_scale(v->sws, ebenen, schritt, 0, H, v->frame->data, v->frame->linesize);
  v->frame->pts = v->n++;
  return Senden(v, v->frame, meldung);
}

// The order matters: drain the encoder, write the trailer, close the output, and only then rename,
// so the target is replaced by a complete file or not at all.
bool Video_Schliessen(Video* v, std::string& meldung) {
  if (!v) return false;
  bool ok = Senden(v, nullptr, meldung);
  if (ok) {
    const int e = av_write_trailer(v->fc);
    if (e < 0) {
      meldung = "Video nicht geschrieben: " + Fehlertext(e);
      ok = false;
    }
  }
  // The close stands before the test of ok so that it runs after an earlier failure too; the
  // earlier message is then kept.
  if (v->fc->pb && avio_closep(&v->fc->pb) < 0 && ok) {
    meldung = "Video nicht geschrieben";
    ok = false;
  }
  if (ok && std::rename(v->temp.c_str(), v->pfad.c_str()) != 0) {
    meldung = "Video kann nicht an seinen Platz: " + std::string(std::strerror(errno));
    ok = false;
  }
  if (!ok) std::remove(v->temp.c_str());
  Freigeben(v);
  return ok;
}

void Video_Verwerfen(Video* v) {
  if (!v) return;
  std::remove(v->temp.c_str());
  Freigeben(v);
}

std::string Video_Codec(const Video* v) { return v && v->cc && v->cc->codec ? v->cc->codec->name : ""; }

bool Video_Lesen(const std::string& pfad, Video_Info& info, std::string& meldung) {
  av_log_set_level(AV_LOG_ERROR);
  AVFormatContext* fc = nullptr;
  // On failure the library frees the context itself, so returning here leaks nothing.
  int e = avformat_open_input(&fc, pfad.c_str(), nullptr, nullptr);
  if (e < 0) {
    meldung = Fehlertext(e);
    return false;
  }
  bool ok = false;
  AVCodecContext* cc = nullptr;
  AVPacket* pkt = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  // Runs once; each break leads to the shared message and clean-up below, where cc may still be
  // null.
  do {
    if (avformat_find_stream_info(fc, nullptr) < 0) break;
    const int s = av_find_best_stream(fc, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (s < 0) break;
    const AVCodec* codec = avcodec_find_decoder(fc->streams[s]->codecpar->codec_id);
    if (!codec) break;
    cc = avcodec_alloc_context3(codec);
    if (!cc || avcodec_parameters_to_context(cc, fc->streams[s]->codecpar) < 0 || avcodec_open2(cc, codec, nullptr) < 0)
      break;
    // info is reset only when the decoder is open, so an earlier failure leaves it unchanged. The
    // name stored is the decoder's, which can differ from the encoder's name in Video_Codec.
    info = Video_Info{};
    info.codec = codec->name;
    auto holen = [&] {
      while (avcodec_receive_frame(cc, frame) == 0) {
        ++info.bilder;
        info.breite = frame->width;
        info.hoehe = frame->height;
      }
    };
    while (av_read_frame(fc, pkt) >= 0) {
      // Packets of other streams, and those the decoder rejects, are passed over without failing
      // the read. Taking all ready frames after each packet keeps the decoder free for the next
      // one.
      if (pkt->stream_index == s && avcodec_send_packet(cc, pkt) >= 0) holen();
      av_packet_unref(pkt);
    }
    // The null packet marks the end and releases the frames the decoder still holds back; without
    // it the count would come out short.
    avcodec_send_packet(cc, nullptr);
    holen();
    ok = true;
  } while (false);
  if (!ok) meldung = "keine lesbare Videospur";
  av_frame_free(&frame);
  av_packet_free(&pkt);
  avcodec_free_context(&cc);
  avformat_close_input(&fc);
  return ok;
}

}  // namespace farnwerk
