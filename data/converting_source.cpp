#include "data/converting_source.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/text_file.h"

std::string CodificaDati;
std::function<void(std::uint64_t riga)> AvvisoSostituzione;

namespace {

constexpr char kSostituto = '?';
const iconv_t kNessuno = reinterpret_cast<iconv_t>(-1);

// The bytes one character takes at least in `nome`: what a skip over a
// byte that does not convert must step by, so that UTF-16 and UTF-32 stay
// in step. Measured by iconv itself: two letters against one.
std::size_t Unita(const std::string& nome) {
  const iconv_t cd = iconv_open(nome.c_str(), "UTF-8");
  if (cd == kNessuno) return 1;
  const auto misura = [&](std::string_view testo) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2], out[32];
    std::memcpy(in, testo.data(), testo.size());
    char* ip = in;
    char* op = out;
    std::size_t il = testo.size(), ol = sizeof out;
    iconv(cd, &ip, &il, &op, &ol);
    iconv(cd, nullptr, nullptr, &op, &ol);
    return static_cast<std::size_t>(op - out);
  };
  const std::size_t uno = misura("A"), due = misura("AA");
  iconv_close(cd);
  return due > uno ? due - uno : 1;
}

// Converts the bytes of `dentro` from one character set to UTF-8, through
// two fixed buffers.
class SorgenteConvertita : public SorgenteByte {
 public:
  SorgenteConvertita(SorgenteByte& dentro, const std::string& da)
      : dentro_(dentro), cd_(iconv_open("UTF-8", da.c_str())), unita_(Unita(da)) {}
  ~SorgenteConvertita() override {
    if (cd_ != kNessuno) iconv_close(cd_);
  }
  SorgenteConvertita(const SorgenteConvertita&) = delete;
  SorgenteConvertita& operator=(const SorgenteConvertita&) = delete;

  // Takes up again from the first byte of `dentro`, which its owner has
  // already rewound.
  void Azzera() {
    if (cd_ != kNessuno) iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    in_pos_ = in_fine_ = out_pos_ = out_fine_ = 0;
    fine_dentro_ = false;
    riga_ = 1;
    fine_prima_ = 0;
    rinviato_ = 0;
  }

  int Riavvolgi() override {
    const int errore = dentro_.Riavvolgi();
    if (errore == 0) Azzera();
    return errore;
  }

  long Leggi(char* dove, std::size_t n) override {
    if (cd_ == kNessuno) return -EINVAL;
    while (out_pos_ == out_fine_) {
      const long fatti = Converti();
      if (fatti <= 0) return fatti;
    }
    const std::size_t k = std::min(n, out_fine_ - out_pos_);
    std::memcpy(dove, out_ + out_pos_, k);
    out_pos_ += k;
    return static_cast<long>(k);
  }

 private:
  static constexpr std::size_t kIn = 32 * 1024;
  static constexpr std::size_t kOut = 4 * kIn + 64;  // UTF-8 takes at most four bytes a unit

  // Reads more input after what is left of it; false at the end or on a
  // failure (`errore` then set).
  bool Ricarica(long& errore) {
    const std::size_t resto = in_fine_ - in_pos_;
    std::memmove(in_, in_ + in_pos_, resto);
    in_pos_ = 0;
    in_fine_ = resto;
    const long letti = dentro_.Leggi(in_ + in_fine_, kIn - in_fine_);
    if (letti < 0) errore = letti;
    if (letti <= 0) {
      fine_dentro_ = letti == 0;
      return false;
    }
    in_fine_ += static_cast<std::size_t>(letti);
    return true;
  }

  void Sostituisci(char*& op, std::size_t& ol) {
    sostituiti_.push_back(static_cast<std::size_t>(op - out_));
    *op++ = kSostituto;
    --ol;
  }

  // Fills the output buffer anew: the count of bytes, 0 at the end, or
  // -errno.
  long Converti() {
    if (rinviato_ != 0) {
      const long errore = rinviato_;
      rinviato_ = 0;
      return errore;
    }
    out_pos_ = 0;
    char* op = out_;
    std::size_t ol = kOut;
    sostituiti_.clear();
    long errore = 0;
    for (;;) {
      if (in_pos_ == in_fine_ && !fine_dentro_ && !Ricarica(errore) && errore != 0) break;
      char* ip = in_ + in_pos_;
      std::size_t il = in_fine_ - in_pos_;
      if (il == 0) {
        if (fine_dentro_) iconv(cd_, nullptr, nullptr, &op, &ol);  // a shift state closed
        break;
      }
      const std::size_t r = iconv(cd_, &ip, &il, &op, &ol);
      in_pos_ = static_cast<std::size_t>(ip - in_);
      if (r != static_cast<std::size_t>(-1)) {
        if (op != out_) break;
        continue;
      }
      if (errno == E2BIG || ol < 8) break;
      if (errno == EILSEQ) {
        Sostituisci(op, ol);
        in_pos_ += std::min(unita_, in_fine_ - in_pos_);
      } else if (errno == EINVAL) {
        // A character that the next read completes, or that the file cut.
        if (fine_dentro_) {
          Sostituisci(op, ol);
          in_pos_ = in_fine_;
        } else if (!Ricarica(errore)) {
          if (errore != 0) break;
        }
      } else {
        errore = -errno;
        break;
      }
    }
    out_fine_ = static_cast<std::size_t>(op - out_);
    if (AvvisoSostituzione) ContaRighe();
    if (out_fine_ == 0) return errore;
    // A failure after some text: the text first, the failure at the next read.
    rinviato_ = errore;
    return static_cast<long>(out_fine_);
  }

  // Follows the line ends of the converted text (FineDiRiga, MisuraFineRiga)
  // to name the line of every "?" put in; a Ctrl-Z, which ends the data
  // rather than a line, counts for nothing here.
  void ContaRighe() {
    std::size_t p = 0;
    const auto fino_a = [&](std::size_t q) {
      for (; p < q; ++p) {
        const char c = out_[p];
        // The byte that the line end before it takes too (a CR's LF) is no
        // line end of its own.
        if (fine_prima_ != 0 && MisuraFineRiga(fine_prima_, c) == 2) {
          fine_prima_ = 0;
          continue;
        }
        fine_prima_ = FineDiRiga(c) && MisuraFineRiga(c, 0) != 0 ? c : 0;
        if (fine_prima_ != 0) ++riga_;
      }
    };
    for (const std::size_t dove : sostituiti_) {
      fino_a(dove);
      AvvisoSostituzione(riga_);
    }
    fino_a(out_fine_);
  }

  SorgenteByte& dentro_;
  iconv_t cd_;
  std::size_t unita_;
  char in_[kIn];
  std::size_t in_pos_ = 0, in_fine_ = 0;
  bool fine_dentro_ = false;
  char out_[kOut];
  std::size_t out_pos_ = 0, out_fine_ = 0;
  std::vector<std::size_t> sostituiti_;
  std::uint64_t riga_ = 1;
  char fine_prima_ = 0;  // the line end just before, which may take the next byte too
  long rinviato_ = 0;  // -errno of a read that failed after the text before it
};

// The file in the character set the user named.
class SorgenteNominata : public SorgenteByte {
 public:
  SorgenteNominata(std::unique_ptr<SorgenteByte> dentro, const std::string& codifica)
      : dentro_(std::move(dentro)), conversione_(*dentro_, codifica) {}
  int Riavvolgi() override { return conversione_.Riavvolgi(); }
  long Leggi(char* dove, std::size_t n) override { return conversione_.Leggi(dove, n); }

 private:
  std::unique_ptr<SorgenteByte> dentro_;
  SorgenteConvertita conversione_;
};

// The usual file: its first two bytes decide whether it is UTF-16 (a byte
// order mark, which is not part of the text) or passes as it is stored.
class SorgenteConBom : public SorgenteByte {
 public:
  explicit SorgenteConBom(std::unique_ptr<SorgenteByte> dentro) : dentro_(std::move(dentro)) {}

  int Riavvolgi() override {
    const int errore = dentro_->Riavvolgi();
    if (errore == 0) {
      deciso_ = false;
      visti_.clear();
      conversione_.reset();
    }
    return errore;
  }

  long Leggi(char* dove, std::size_t n) override {
    if (!deciso_) {
      while (visti_.size() < 2) {
        char c[2];
        const long letti = dentro_->Leggi(c, 2 - visti_.size());
        if (letti < 0) return letti;
        if (letti == 0) break;
        visti_.append(c, static_cast<std::size_t>(letti));
      }
      deciso_ = true;
      if (visti_ == "\xFF\xFE" || visti_ == "\xFE\xFF") {
        conversione_ = std::make_unique<SorgenteConvertita>(*dentro_, visti_[0] == '\xFF' ? "UTF-16LE" : "UTF-16BE");
        visti_.clear();
      }
    }
    if (conversione_) return conversione_->Leggi(dove, n);
    if (!visti_.empty() && n > 0) {
      const std::size_t k = std::min(n, visti_.size());
      std::memcpy(dove, visti_.data(), k);
      visti_.erase(0, k);
      return static_cast<long>(k);
    }
    return dentro_->Leggi(dove, n);
  }

 private:
  std::unique_ptr<SorgenteByte> dentro_;
  bool deciso_ = false;
  std::string visti_;
  std::unique_ptr<SorgenteConvertita> conversione_;
};

}  // namespace

bool CodificaNota(const std::string& nome) {
  // An empty name would be the locale's character set to iconv.
  if (nome.empty()) return false;
  const iconv_t cd = iconv_open("UTF-8", nome.c_str());
  if (cd == kNessuno) return false;
  iconv_close(cd);
  return true;
}

std::unique_ptr<SorgenteByte> SorgenteDati(std::unique_ptr<SorgenteByte> sorgente, const std::string& codifica) {
  if (!sorgente) return nullptr;
  if (!codifica.empty()) return std::make_unique<SorgenteNominata>(std::move(sorgente), codifica);
  return std::make_unique<SorgenteConBom>(std::move(sorgente));
}
