#pragma once
// A fixed-width record described as data: one row per field with its positions
// (from 1, both ends included), its fill and where its text comes from. The rows
// of a layout must follow each other without gap or overlap and end at the
// record's width; VerificarLayout says where they do not.
//
// Records are built straight into the bytes of the file: every field goes through
// the system's field adjustment, which leaves plain ASCII, so the bytes are the
// same in Windows-1252.

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <span>
#include <string>
#include <stdexcept>

namespace varno::bankslips::cnab {

enum class Preenche {
  Exato,           // written unchanged; must already have the field's width
  Zeros,           // right-aligned, fill "0" (a longer text keeps its rightmost part)
  Brancos,         // left-aligned, fill blank (a longer text keeps its leftmost part)
  DireitaBrancos,  // right-aligned, fill blank
  EsquerdaZeros,   // left-aligned, fill "0" on the right
};

// The field's text through the system's field adjustment (upper case, plain ASCII).
QString PreencherCampo(const QString& texto, int largura, Preenche preenche);

// Where one field of a record is written.
class Campo {
 public:
  Campo(char* p, int largura, Preenche preenche) : p_(p), largura_(largura), preenche_(preenche) {}
  int Largura() const { return largura_; }
  char* Dados() const { return p_; }

  // A text through the field adjustment with the field's fill.
  void Texto(QStringView texto) const;
  // An ASCII text: with Exato it must have the field's width.
  void Ascii(const char* texto, int n) const;
  void Ascii(const char* texto) const { Ascii(texto, static_cast<int>(std::strlen(texto))); }
  // A number that fits the field, zero-filled (the caller checked it fits).
  void Numero(std::uint64_t valor) const;

 private:
  char* p_;
  int largura_;
  Preenche preenche_;
};

template <class Ctx>
struct CampoRegistro {
  using Valor = void (*)(const Ctx&, const Campo&);

  int de;
  int ate;
  Preenche preenche;
  const char* literal;  // used when valor is null; "" with a fill gives blanks or zeros
  Valor valor;
  int tamanhoLiteral = 0;

  static constexpr CampoRegistro lit(int de, int ate, const char* texto,
                                     Preenche p = Preenche::Exato) {
    return {de, ate, p, texto, nullptr, static_cast<int>(std::char_traits<char>::length(texto))};
  }
  static constexpr CampoRegistro brancos(int de, int ate) {
    return {de, ate, Preenche::Brancos, "", nullptr, 0};
  }
  static constexpr CampoRegistro zeros(int de, int ate) {
    return {de, ate, Preenche::Zeros, "", nullptr, 0};
  }
  static constexpr CampoRegistro val(int de, int ate, Preenche p, Valor v) {
    return {de, ate, p, nullptr, v, 0};
  }
  int largura() const { return ate - de + 1; }
};

// Where a layout's rows leave a gap, overlap or miss the width; empty when sound.
template <class Ctx>
QString VerificarLayout(std::span<const CampoRegistro<Ctx>> campos, int tamanho) {
  int proximo = 1;
  for (const auto& c : campos) {
    if (c.de != proximo || c.ate < c.de)
      return QStringLiteral("campo %1-%2 fora de ordem (esperado início em %3)")
          .arg(c.de).arg(c.ate).arg(proximo);
    if (c.valor == nullptr && c.preenche == Preenche::Exato &&
        static_cast<int>(qstrlen(c.literal)) != c.largura())
      return QStringLiteral("literal do campo %1-%2 com tamanho errado").arg(c.de).arg(c.ate);
    proximo = c.ate + 1;
  }
  if (proximo != tamanho + 1)
    return QStringLiteral("registro termina em %1, esperado %2").arg(proximo - 1).arg(tamanho);
  return {};
}

// Writes the record into out[0..tamanho).
template <class Ctx>
void MontarRegistro(std::span<const CampoRegistro<Ctx>> campos, const Ctx& ctx, char* out, int tamanho) {
  int fim = 0;
  for (const auto& c : campos) {
    const Campo campo(out + c.de - 1, c.largura(), c.preenche);
    if (c.valor)
      c.valor(ctx, campo);
    else
      campo.Ascii(c.literal, c.tamanhoLiteral);
    fim = c.ate;
  }
  if (fim != tamanho) throw std::logic_error("registro com tamanho " + std::to_string(fim));
}

// Where the records of a remittance go: the bytes in memory, or, with a writer, out
// in blocks as they fill (a large file is never held whole).
class SaidaRemessa {
 public:
  using Escritor = std::function<void(const char* dados, qsizetype n)>;
  SaidaRemessa() = default;
  explicit SaidaRemessa(Escritor escritor) : escritor_(std::move(escritor)) {}

  // Room for a record of `tamanho` bytes followed by CR LF.
  char* Registro(int tamanho) {
    const qsizetype n = tamanho + 2;
    if (usados_ + n > buf_.size()) Abrir(n);
    char* p = buf_.data() + usados_;
    usados_ += n;
    p[tamanho] = '\r';
    p[tamanho + 1] = '\n';
    return p;
  }
  // In memory: room for that many bytes at once.
  void Reservar(qsizetype bytes) {
    if (!escritor_ && bytes > buf_.size()) buf_.resize(bytes);
  }
  // Hands the rest to the writer; without one, the bytes are then in Bytes().
  void Concluir();
  // Whether a writer got anything (a short file stays in memory to the end).
  bool Escreveu() const { return escreveu_; }
  QByteArray& Bytes() { return buf_; }

 private:
  void Abrir(qsizetype n);

  QByteArray buf_;
  qsizetype usados_ = 0;
  Escritor escritor_;
  bool escreveu_ = false;
};

template <class Ctx>
void MontarRegistro(std::span<const CampoRegistro<Ctx>> campos, const Ctx& ctx, int tamanho, SaidaRemessa& saida) {
  MontarRegistro(campos, ctx, saida.Registro(tamanho), tamanho);
}

// The record as a line of text.
template <class Ctx>
QString MontarRegistro(std::span<const CampoRegistro<Ctx>> campos, const Ctx& ctx, int tamanho) {
  QByteArray b(tamanho, ' ');
  MontarRegistro(campos, ctx, b.data(), tamanho);
  return QString::fromLatin1(b);
}

}  // namespace varno::bankslips::cnab
