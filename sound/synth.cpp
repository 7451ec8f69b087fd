#include "sound/synth.h"

#include <algorithm>
#include <numbers>

#include "sound/tone.h"

namespace {

constexpr std::int64_t kNsAlSecondo = 1'000'000'000;
constexpr double kTaglioFiltroHz = 9000;  // rounds the edges, keeps the tone bright

// The correction that turns the jump of a naive square wave into a smooth
// step two samples wide (polynomial band-limited step). `t` is the phase
// relative to the jump, `dt` the phase advance per sample.
double CorrezioneGradino(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// The samples in `ns` nanoseconds (rounded down, negative before the
// origin), without overflowing for any time a process can run.
std::int64_t CampioniIn(std::int64_t ns, unsigned campioni_al_secondo) {
  const std::int64_t secondi = ns / kNsAlSecondo;
  const std::int64_t resto = ns % kNsAlSecondo;
  const std::int64_t parte = resto * campioni_al_secondo;
  // Floor division, for moments before the origin too.
  std::int64_t frazione = parte / kNsAlSecondo;
  if (parte % kNsAlSecondo < 0) --frazione;
  return secondi * campioni_al_secondo + frazione;
}

}  // namespace

// ---- Arithmetic -------------------------------------------------------------

double CosenoRialzato(double livello) {
  // sin^2(pi/2 * livello), the sine as its series up to the 17th power:
  // on 0..pi/2 the first term left out is below 5e-14.
  const double y = std::numbers::pi / 2 * livello;
  const double y2 = y * y;
  double serie = 1;
  for (const double d : {272.0, 210.0, 156.0, 110.0, 72.0, 42.0, 20.0, 6.0}) serie = 1 - y2 / d * serie;
  const double seno = y * serie;
  return seno * seno;
}

double Esponenziale(double x) {
  // e^-x as a series of positive terms, so that none cancels another,
  // then inverted.
  const double a = -x;
  double termine = 1, somma = 1;
  for (int n = 1; n < 1000 && termine > somma * 1e-17; ++n) {
    termine *= a / n;
    somma += termine;
  }
  return 1 / somma;
}

long Arrotonda(double x) {
  const auto intero = static_cast<long>(x);  // toward zero
  const double resto = x - static_cast<double>(intero);
  if (resto >= 0.5) return intero + 1;
  if (resto <= -0.5) return intero - 1;
  return intero;
}

// ---- Sintetizzatore -------------------------------------------------------

Sintetizzatore::Sintetizzatore(unsigned campioni_al_secondo)
    : campioni_al_secondo_(campioni_al_secondo),
      passo_livello_(1.0 / std::max(1.0, kRampaSecondi * campioni_al_secondo)),
      coeff_filtro_(1.0 - Esponenziale(-2.0 * std::numbers::pi * kTaglioFiltroHz / campioni_al_secondo)) {}

void Sintetizzatore::Cambia(std::uint64_t campione, std::uint16_t hz) {
  if (!cambi_.empty()) campione = std::max(campione, cambi_.back().campione);
  cambi_.push_back({campione, hz});
}

void Sintetizzatore::Applica(std::uint16_t hz) {
  const double passo = static_cast<double>(hz) / campioni_al_secondo_;
  if (!Udibile(hz) || passo >= 0.5) {
    acceso_ = false;  // the fade-out goes on at the old pitch
    return;
  }
  // From silence the wave starts at its beginning; a tone that replaces
  // another keeps its phase, so the change of pitch makes no jump.
  if (livello_ == 0) fase_ = 0;
  passo_ = passo;
  acceso_ = true;
}

double Sintetizzatore::Campione() {
  if (acceso_) {
    livello_ = std::min(1.0, livello_ + passo_livello_);
  } else {
    livello_ = std::max(0.0, livello_ - passo_livello_);
  }
  double onda = 0;
  if (livello_ > 0) {
    onda = fase_ < 0.5 ? 1.0 : -1.0;
    onda += CorrezioneGradino(fase_, passo_);
    const double mezza = fase_ + 0.5;  // the phase of the downward jump
    onda -= CorrezioneGradino(mezza >= 1 ? mezza - 1 : mezza, passo_);
    // A raised cosine along the ramp: no corner where the fade begins or ends.
    onda *= CosenoRialzato(livello_);
    fase_ += passo_;
    if (fase_ >= 1) fase_ -= 1;
  }
  filtro_ += coeff_filtro_ * (onda - filtro_);
  // Let the filter's tail end in true zeros: silence is exactly silent.
  if (livello_ == 0 && filtro_ < 1e-5 && filtro_ > -1e-5) filtro_ = 0;
  return filtro_;
}

void Sintetizzatore::Rendi(std::span<std::int16_t> uscita) {
  for (std::int16_t& campione : uscita) {
    while (!cambi_.empty() && cambi_.front().campione <= posizione_) {
      Applica(cambi_.front().hz);
      cambi_.pop_front();
    }
    campione = static_cast<std::int16_t>(Arrotonda(Campione() * kAmpiezza * 32767));
    ++posizione_;
  }
}

bool Sintetizzatore::Tace() const { return cambi_.empty() && !acceso_ && livello_ == 0 && filtro_ == 0; }

// ---- Scaletta -------------------------------------------------------------

Scaletta::Scaletta(unsigned campioni_al_secondo, std::int64_t latenza_ns)
    : campioni_al_secondo_(campioni_al_secondo), latenza_ns_(latenza_ns) {}

void Scaletta::Allinea(std::int64_t istante_ns, std::uint64_t campione) {
  // Rounded so that CampioneA(istante_ns) is `campione` itself.
  const std::int64_t s = static_cast<std::int64_t>(campione);
  const std::int64_t r = campioni_al_secondo_;
  origine_ns_ = istante_ns - (s / r) * kNsAlSecondo - ((s % r) * kNsAlSecondo + r - 1) / r;
}

void Scaletta::Ritarda(std::int64_t istante_ns, std::uint64_t campione) {
  ritardo_ += CampioneA(istante_ns) - static_cast<std::int64_t>(campione);
  Allinea(istante_ns, campione);
}

std::int64_t Scaletta::CampioneA(std::int64_t istante_ns) const {
  return CampioniIn(istante_ns - origine_ns_, campioni_al_secondo_);
}

std::uint64_t Scaletta::Colloca(std::int64_t istante_ns, std::uint16_t hz, std::uint64_t primo_libero) {
  const bool suona = Udibile(hz);
  std::int64_t posto = CampioneA(istante_ns + latenza_ns_) + ritardo_;
  if (suona && !suona_) {
    // A tone after silence: the silence gives back what it can of the
    // delay, never more than half of itself, so that a rhythm survives.
    const std::int64_t silenzio = posto - static_cast<std::int64_t>(ultimo_);
    const std::int64_t reso = std::clamp<std::int64_t>(silenzio / 2, 0, ritardo_);
    ritardo_ -= reso;
    posto -= reso;
  }
  const std::int64_t minimo = static_cast<std::int64_t>(std::max(primo_libero, ultimo_));
  if (posto < minimo) {
    ritardo_ += minimo - posto;
    posto = minimo;
  }
  ultimo_ = static_cast<std::uint64_t>(posto);
  suona_ = suona;
  return ultimo_;
}
