// The tones through the system's default ALSA device (on a desktop that
// reaches PulseAudio or PipeWire too), in the sound process (sound_process.h).
//
// Cambia only notes the change with the moment it was made and returns. One
// audio thread, started at the first tone, opens the device, places each
// change a fixed latency after it was made (Scaletta), renders the samples
// (Sintetizzatore) and keeps the device fed a few milliseconds ahead of the
// clock. So a tone is exactly as long as the program's Delay between its
// Sound and its NoSound, whatever the device's period, and sound adds no
// wait to the program.
//
// The device is paced by the clock, not only by blocking writes: a device
// that never blocks (the null device, a file) then records in real time, and
// a real one never holds more than the few milliseconds we give it. After a
// while of silence the thread stops the device and sleeps until the next
// tone.
//
// Nothing of the sound system may reach the screen: ALSA's error printer
// is silenced before the first ALSA call, and a device that cannot be
// opened or fails later leaves the tones silent and nothing else changed.

#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "sound/sound_clock.h"
#include "sound/synth.h"
#include "sound/alsa_tone.h"
#include "sound/tone.h"

namespace {

constexpr std::int64_t kMs = kNsSuonoAlMs;
constexpr unsigned kCampioniAlSecondo = 48000;
constexpr unsigned kPeriodoRichiestoUs = 2500;
constexpr unsigned kBufferRichiestoUs = 20000;
constexpr std::int64_t kGiroNs = 2'500'000;           // how often the thread tops the device up
constexpr std::int64_t kMarginePartenzaNs = 2 * kMs;  // for the thread waking late
constexpr std::int64_t kSilenzioPerPausaNs = 250 * kMs;
constexpr std::size_t kMassimoInAttesa = 4096;  // changes the thread has not taken yet
constexpr auto kAttesaChiusura = std::chrono::milliseconds(100);

void Zitto(const char*, int, const char*, int, const char*, ...) {}

// The functions of libasound the generator calls. The library is loaded at
// the first tone, by the audio thread, not when the program starts: a run
// without a birthday today never maps it nor pays for loading it, and a
// system without it is silent, as one without a sound card.
#define FESTIVA_FUNZIONI_ALSA(X) \
  X(snd_lib_error_set_handler) \
  X(snd_pcm_close) \
  X(snd_pcm_drain) \
  X(snd_pcm_drop) \
  X(snd_pcm_hw_params) \
  X(snd_pcm_hw_params_any) \
  X(snd_pcm_hw_params_free) \
  X(snd_pcm_hw_params_get_buffer_size) \
  X(snd_pcm_hw_params_get_period_size) \
  X(snd_pcm_hw_params_malloc) \
  X(snd_pcm_hw_params_set_access) \
  X(snd_pcm_hw_params_set_buffer_time_near) \
  X(snd_pcm_hw_params_set_channels_near) \
  X(snd_pcm_hw_params_set_format) \
  X(snd_pcm_hw_params_set_period_time_near) \
  X(snd_pcm_hw_params_set_rate_near) \
  X(snd_pcm_nonblock) \
  X(snd_pcm_open) \
  X(snd_pcm_prepare) \
  X(snd_pcm_recover) \
  X(snd_pcm_sw_params) \
  X(snd_pcm_sw_params_current) \
  X(snd_pcm_sw_params_free) \
  X(snd_pcm_sw_params_malloc) \
  X(snd_pcm_sw_params_set_avail_min) \
  X(snd_pcm_sw_params_set_start_threshold) \
  X(snd_pcm_writei)

struct Alsa {
#define FESTIVA_PUNTATORE(nome) decltype(&::nome) nome = nullptr;
  FESTIVA_FUNZIONI_ALSA(FESTIVA_PUNTATORE)
#undef FESTIVA_PUNTATORE
};

// Loaded once for the whole process and never let go; null when the
// library, or any function of it, is missing.
const Alsa* CaricaAlsa() {
  static const Alsa* const alsa = []() -> const Alsa* {
    void* libreria = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (libreria == nullptr) return nullptr;
    static Alsa caricata;
    bool completa = true;
#define FESTIVA_CARICA(nome)                                                          \
  caricata.nome = reinterpret_cast<decltype(caricata.nome)>(dlsym(libreria, #nome)); \
  completa = completa && caricata.nome != nullptr;
    FESTIVA_FUNZIONI_ALSA(FESTIVA_CARICA)
#undef FESTIVA_CARICA
    return completa ? &caricata : nullptr;
  }();
  return alsa;
}

struct Cambio {
  std::int64_t istante;
  std::uint16_t hz;  // 0: silence
};

// What the program's thread and the audio thread share. It outlives the
// generator when the audio thread has to be left behind at the end (a device
// that hangs): the process end then takes the thread with it.
struct Condiviso {
  std::mutex mutex;
  std::condition_variable sveglia;  // changes, or the end, for the audio thread
  std::condition_variable chiuso;   // the audio thread is done
  std::vector<Cambio> cambi;
  bool fine = false;
  bool morto = false;   // no usable device: changes are no longer taken
  bool finito = false;  // the audio thread has let the device go
};

// The opened device, with the format it agreed to.
class Uscita {
 public:
  explicit Uscita(const Alsa& a) : a_(a) {}
  ~Uscita() {
    if (pcm_) a_.snd_pcm_close(pcm_);
  }

  bool Apri() {
    // A card busy with another program would hold a blocking open until it
    // is free: such a card counts as missing. Writes then block as usual.
    if (a_.snd_pcm_open(&pcm_, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      pcm_ = nullptr;
      return false;
    }
    return a_.snd_pcm_nonblock(pcm_, 0) >= 0 && Configura();
  }

  unsigned CampioniAlSecondo() const { return campioni_al_secondo_; }
  std::int64_t PeriodoNs() const { return InNs(periodo_); }
  std::int64_t BufferNs() const { return InNs(buffer_); }

  enum class Esito { kScritto, kRipreso, kPerso };
  // Writes the samples, riding out an underrun or a suspend (kRipreso: some
  // were lost); kPerso when the device is gone.
  Esito Scrivi(const std::vector<std::int16_t>& mono) {
    const std::int16_t* dati = mono.data();
    if (canali_ > 1) {
      intrecciati_.resize(mono.size() * canali_);
      for (std::size_t i = 0; i < mono.size(); ++i) {
        std::fill_n(intrecciati_.begin() + static_cast<std::ptrdiff_t>(i * canali_), canali_, mono[i]);
      }
      dati = intrecciati_.data();
    }
    snd_pcm_uframes_t restano = mono.size();
    while (restano > 0) {
      const snd_pcm_sframes_t scritti = a_.snd_pcm_writei(pcm_, dati, restano);
      if (scritti < 0) {
        return a_.snd_pcm_recover(pcm_, static_cast<int>(scritti), 1) >= 0 ? Esito::kRipreso : Esito::kPerso;
      }
      restano -= static_cast<snd_pcm_uframes_t>(scritti);
      dati += static_cast<std::size_t>(scritti) * canali_;
    }
    return Esito::kScritto;
  }

  // Playback stops until Riprendi; queued silence is thrown away.
  void Ferma() { a_.snd_pcm_drop(pcm_); }
  bool Riprendi() { return a_.snd_pcm_prepare(pcm_) >= 0; }
  void Svuota() { a_.snd_pcm_drain(pcm_); }

 private:
  bool Configura() {
    snd_pcm_hw_params_t* hw = nullptr;
    if (a_.snd_pcm_hw_params_malloc(&hw) < 0) return false;
    const std::unique_ptr<snd_pcm_hw_params_t, void (*)(snd_pcm_hw_params_t*)> libera_hw(hw, a_.snd_pcm_hw_params_free);
    unsigned periodo_us = kPeriodoRichiestoUs, buffer_us = kBufferRichiestoUs;
    campioni_al_secondo_ = kCampioniAlSecondo;
    canali_ = 1;
    int dir = 0;
    if (a_.snd_pcm_hw_params_any(pcm_, hw) < 0 ||
        a_.snd_pcm_hw_params_set_access(pcm_, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0 ||
        a_.snd_pcm_hw_params_set_format(pcm_, hw, SND_PCM_FORMAT_S16) < 0 ||
        a_.snd_pcm_hw_params_set_channels_near(pcm_, hw, &canali_) < 0 ||
        a_.snd_pcm_hw_params_set_rate_near(pcm_, hw, &campioni_al_secondo_, &dir) < 0) {
      return false;
    }
    // The device may not do such small sizes; what it grants is then used.
    dir = 0;
    a_.snd_pcm_hw_params_set_period_time_near(pcm_, hw, &periodo_us, &dir);
    dir = 0;
    a_.snd_pcm_hw_params_set_buffer_time_near(pcm_, hw, &buffer_us, &dir);
    if (a_.snd_pcm_hw_params(pcm_, hw) < 0) return false;
    if (a_.snd_pcm_hw_params_get_period_size(hw, &periodo_, &dir) < 0 ||
        a_.snd_pcm_hw_params_get_buffer_size(hw, &buffer_) < 0 || canali_ == 0 || campioni_al_secondo_ == 0) {
      return false;
    }

    snd_pcm_sw_params_t* sw = nullptr;
    if (a_.snd_pcm_sw_params_malloc(&sw) < 0) return false;
    const std::unique_ptr<snd_pcm_sw_params_t, void (*)(snd_pcm_sw_params_t*)> libera_sw(sw, a_.snd_pcm_sw_params_free);
    // Playback starts with the first samples: they are already on time.
    return a_.snd_pcm_sw_params_current(pcm_, sw) >= 0 && a_.snd_pcm_sw_params_set_start_threshold(pcm_, sw, 1) >= 0 &&
           a_.snd_pcm_sw_params_set_avail_min(pcm_, sw, periodo_) >= 0 && a_.snd_pcm_sw_params(pcm_, sw) >= 0;
  }

  std::int64_t InNs(snd_pcm_uframes_t campioni) const {
    return static_cast<std::int64_t>(campioni) * 1000 * kMs / campioni_al_secondo_;
  }

  const Alsa& a_;
  snd_pcm_t* pcm_ = nullptr;
  unsigned campioni_al_secondo_ = 0;
  unsigned canali_ = 1;
  snd_pcm_uframes_t periodo_ = 0, buffer_ = 0;
  std::vector<std::int16_t> intrecciati_;
};

// The audio thread: returns when the generator ends or the device is gone.
void FiloAudio(Condiviso& c) {
  const Alsa* alsa = CaricaAlsa();
  if (alsa == nullptr) return;
  alsa->snd_lib_error_set_handler(Zitto);
  Uscita uscita(*alsa);
  if (!uscita.Apri()) return;

  // How far ahead of the clock the device is fed: two turns, or a turn more
  // than a period for a device that moves in coarse periods. A change is
  // placed beyond that, so that it never falls among samples already gone.
  const std::int64_t anticipo_ns = std::max(2 * kGiroNs, uscita.PeriodoNs() + kGiroNs);
  const std::int64_t latenza_ns = anticipo_ns + kGiroNs + kMarginePartenzaNs;
  const unsigned al_secondo = uscita.CampioniAlSecondo();
  const auto campioni = [&](std::int64_t ns) { return std::max<std::int64_t>(1, ns * al_secondo / (1000 * kMs)); };
  std::int64_t anticipo = campioni(anticipo_ns);
  const std::int64_t anticipo_massimo = std::max(anticipo, campioni(uscita.BufferNs() - kGiroNs));
  const std::int64_t giro = campioni(kGiroNs);

  Sintetizzatore sintetizzatore(al_secondo);
  Scaletta scaletta(al_secondo, latenza_ns);
  scaletta.Allinea(OrologioSuono(), 0);
  std::vector<Cambio> nuovi;
  std::vector<std::int16_t> blocco;
  std::int64_t ultimo_cambio = OrologioSuono();
  bool fine = false, ultimo_silenzio = false;

  for (;;) {
    {
      std::unique_lock lock(c.mutex);
      if (!fine && c.cambi.empty() && sintetizzatore.Tace() && OrologioSuono() - ultimo_cambio > kSilenzioPerPausaNs) {
        // A long silence: let the device rest until the next change.
        lock.unlock();
        uscita.Ferma();
        lock.lock();
        c.sveglia.wait(lock, [&] { return c.fine || !c.cambi.empty(); });
        if (c.cambi.empty()) return;
        lock.unlock();
        if (!uscita.Riprendi()) return;
        scaletta.Allinea(OrologioSuono(), sintetizzatore.Posizione());
        continue;
      }
      nuovi.swap(c.cambi);
      fine = c.fine;
    }
    const std::int64_t adesso = OrologioSuono();
    for (const Cambio& cambio : nuovi) {
      sintetizzatore.Cambia(scaletta.Colloca(cambio.istante, cambio.hz, sintetizzatore.Posizione()), cambio.hz);
      ultimo_cambio = cambio.istante;
    }
    nuovi.clear();
    if (fine && !ultimo_silenzio) {
      // Whatever still sounds at the end stops, on time and softly.
      if (!sintetizzatore.Tace()) sintetizzatore.Cambia(scaletta.Colloca(adesso, 0, sintetizzatore.Posizione()), 0);
      ultimo_silenzio = true;
    }

    // Held up for longer than a turn (a busy machine, a device that ran dry
    // or blocked): carry on from now, everything a little later, rather
    // than cut what was meant to sound meanwhile.
    std::int64_t ora = scaletta.CampioneA(adesso);
    if (ora > static_cast<std::int64_t>(sintetizzatore.Posizione()) + giro) {
      scaletta.Ritarda(adesso, sintetizzatore.Posizione());
      ora = scaletta.CampioneA(adesso);
    }
    const std::int64_t meta = ora + anticipo;
    if (meta > static_cast<std::int64_t>(sintetizzatore.Posizione())) {
      blocco.resize(static_cast<std::size_t>(meta - static_cast<std::int64_t>(sintetizzatore.Posizione())));
      sintetizzatore.Rendi(blocco);
      const Uscita::Esito esito = uscita.Scrivi(blocco);
      if (esito == Uscita::Esito::kPerso) return;
      // A device that runs dry wants more ahead than its period says (a
      // sound server that takes samples in larger pieces): give it a turn
      // more each time. Changes then come late for their places and the
      // delay grows to match, tones keeping their lengths.
      if (esito == Uscita::Esito::kRipreso) anticipo = std::min(anticipo + giro, anticipo_massimo);
    }

    if (fine && sintetizzatore.Tace()) {
      uscita.Svuota();
      return;
    }
    DormiSuonoFinoA(adesso + kGiroNs);
  }
}

class ToniAlsaInFilo : public ToniAlsa {
 public:
  ToniAlsaInFilo() : condiviso_(std::make_shared<Condiviso>()) {}

  ~ToniAlsaInFilo() override {
    if (!filo_.joinable()) return;
    std::unique_lock lock(condiviso_->mutex);
    condiviso_->fine = true;
    condiviso_->sveglia.notify_one();
    // The last tone ends with the samples already on their way; a device
    // that hangs does not hold up the end.
    if (condiviso_->chiuso.wait_for(lock, kAttesaChiusura, [&] { return condiviso_->finito; })) {
      lock.unlock();
      filo_.join();
    } else {
      lock.unlock();
      filo_.detach();
    }
  }

  void Cambia(std::int64_t istante, std::uint16_t hz) override {
    if (hz != 0 && !Udibile(hz)) return;
    if (!avviato_) {
      if (hz == 0) return;  // nothing sounds yet
      Avvia();
    }
    Annota(istante, hz);
  }

 private:
  void Avvia() {
    // Signals are for the program's thread: this one only ever sleeps,
    // renders and writes.
    sigset_t tutti, prima;
    sigfillset(&tutti);
    pthread_sigmask(SIG_BLOCK, &tutti, &prima);
    avviato_ = true;
    try {
      filo_ = std::thread([c = condiviso_] {
        FiloAudio(*c);
        const std::lock_guard lock(c->mutex);
        c->morto = true;
        c->cambi.clear();
        c->finito = true;
        c->chiuso.notify_all();
      });
    } catch (const std::system_error&) {
      condiviso_->morto = true;  // no thread to be had: silence, like no device
    }
    pthread_sigmask(SIG_SETMASK, &prima, nullptr);
  }

  void Annota(std::int64_t istante, std::uint16_t hz) {
    const std::lock_guard lock(condiviso_->mutex);
    if (condiviso_->morto || condiviso_->cambi.size() >= kMassimoInAttesa) return;
    condiviso_->cambi.push_back({istante, hz});
    condiviso_->sveglia.notify_one();
  }

  std::shared_ptr<Condiviso> condiviso_;
  bool avviato_ = false;
  std::thread filo_;
};

}  // namespace

std::unique_ptr<ToniAlsa> ApriToniAlsa() { return std::make_unique<ToniAlsaInFilo>(); }
