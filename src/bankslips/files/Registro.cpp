/*
 * Builds fixed-width records straight in the output bytes: Campo writes one field at its place,
 * and SaidaRemessa supplies the room for the records. Text that is too long is cut on the side
 * away from its alignment, except under Exato, where a wrong length throws std::logic_error; a
 * number that does not fit throws as well. With a writer, SaidaRemessa passes filled blocks on and
 * reuses its buffer; without one the buffer grows and holds everything. Concluir has to come last,
 * since only there do the final bytes reach the writer or the buffer shrink to the bytes used.
 */
#include "bankslips/files/Registro.h"

#include <algorithm>

#include "bankslips/hvCobranca.h"
#include "bankslips/hvInterno.h"

namespace varno::bankslips::cnab {

namespace {

// Alignment and fill char of a fill mode (Exato is not a fill).
bool Esquerda(Preenche p) { return p == Preenche::Brancos || p == Preenche::EsquerdaZeros; }
char Enchimento(Preenche p) { return p == Preenche::Zeros || p == Preenche::EsquerdaZeros ? '0' : ' '; }

[[noreturn]] void LarguraErrada(const char* texto, int n, int largura) {
  throw std::logic_error("campo de " + std::to_string(largura) + " posições recebeu \"" + std::string(texto, n) + "\"");
}

}  // namespace

QString PreencherCampo(const QString& texto, int largura, Preenche preenche) {
  if (preenche == Preenche::Exato) return texto;
  return AjustarCampo(texto, largura, Esquerda(preenche), QLatin1Char(Enchimento(preenche)));
}

void Campo::Texto(QStringView texto) const {
  if (preenche_ == Preenche::Exato) {
    if (texto.size() != largura_) LarguraErrada(texto.toLatin1().constData(), static_cast<int>(texto.size()), largura_);
    interno::Ajustar(texto, largura_, true, ' ', p_);
    return;
  }
  interno::Ajustar(texto, largura_, Esquerda(preenche_), Enchimento(preenche_), p_);
}

void Campo::Ascii(const char* texto, int n) const {
  if (preenche_ == Preenche::Exato) {
    if (n != largura_) LarguraErrada(texto, n, largura_);
    std::memcpy(p_, texto, static_cast<size_t>(n));
    return;
  }
  if (n == 0) {
    std::memset(p_, Enchimento(preenche_), static_cast<size_t>(largura_));
    return;
  }
  // Literals of the layouts are upper-case ASCII: they are only aligned and filled.
  const int usar = n < largura_ ? n : largura_;
  const char fill = Enchimento(preenche_);
  if (Esquerda(preenche_)) {
    std::memcpy(p_, texto, static_cast<size_t>(usar));
    std::memset(p_ + usar, fill, static_cast<size_t>(largura_ - usar));
  } else {
    std::memset(p_, fill, static_cast<size_t>(largura_ - usar));
    std::memcpy(p_ + largura_ - usar, texto + n - usar, static_cast<size_t>(usar));
  }
}

void Campo::Numero(std::uint64_t valor) const {
  char* fim = p_ + largura_;
  char* d = fim;
  do {
    *--d = static_cast<char>('0' + valor % 10);
    valor /= 10;
  } while (valor != 0 && d > p_);
  // Digits are written from the right, so a value left over here had more digits than the field:
  // 12345 in 3 positions has already written "345" when this throws.
  if (valor != 0) throw std::logic_error("número maior que o campo de " + std::to_string(largura_) + " posições");
  if (Esquerda(preenche_)) {
    // Left-aligned numbers move to the start and take the fill on the right.
    const int n = static_cast<int>(fim - d);
    std::memmove(p_, d, static_cast<size_t>(n));
    std::memset(p_ + n, Enchimento(preenche_), static_cast<size_t>(largura_ - n));
    return;
  }
  // The digits already stand at the right edge, so only the gap before them is filled: 42 in 5
  // positions gives "00042", or three blanks and "42" under DireitaBrancos.
  std::memset(p_, preenche_ == Preenche::DireitaBrancos ? ' ' : '0', static_cast<size_t>(d - p_));
}

namespace {
constexpr qsizetype kBlocoSaida = 1 << 20;
}  // namespace

// The buffer may be flushed and reused or reallocated here, so a pointer from an earlier Registro
// call must not be used after the next one.
void SaidaRemessa::Abrir(qsizetype n) {
  if (escritor_ && usados_ > 0) {
    escritor_(buf_.constData(), usados_);
    escreveu_ = true;
    usados_ = 0;
  }
  if (usados_ + n > buf_.size()) buf_.resize(std::max(usados_ + n, escritor_ ? kBlocoSaida : 2 * buf_.size() + kBlocoSaida));
}

void SaidaRemessa::Concluir() {
  if (escritor_) {
    if (usados_ > 0) escritor_(buf_.constData(), usados_);
    escreveu_ = true;
    usados_ = 0;
    return;
  }
  buf_.resize(usados_);
}

}  // namespace varno::bankslips::cnab
