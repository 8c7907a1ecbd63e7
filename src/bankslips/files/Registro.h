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
#include <span>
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

  static constexpr CampoRegistro lit(int de, int ate, const char* texto,
                                     Preenche p = Preenche::Exato) {
    return {de, ate, p, texto, nullptr};
  }
  static constexpr CampoRegistro brancos(int de, int ate) {
    return {de, ate, Preenche::Brancos, "", nullptr};
  }
  static constexpr CampoRegistro zeros(int de, int ate) {
    return {de, ate, Preenche::Zeros, "", nullptr};
  }
  static constexpr CampoRegistro val(int de, int ate, Preenche p, Valor v) {
    return {de, ate, p, nullptr, v};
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
      campo.Ascii(c.literal);
    fim = c.ate;
  }
  if (fim != tamanho) throw std::logic_error("registro com tamanho " + std::to_string(fim));
}

// The record appended to the file's bytes, followed by CR LF.
template <class Ctx>
void MontarRegistro(std::span<const CampoRegistro<Ctx>> campos, const Ctx& ctx, int tamanho, QByteArray& saida) {
  const qsizetype inicio = saida.size();
  saida.resize(inicio + tamanho + 2);
  char* p = saida.data() + inicio;
  MontarRegistro(campos, ctx, p, tamanho);
  p[tamanho] = '\r';
  p[tamanho + 1] = '\n';
}

// The record as a line of text.
template <class Ctx>
QString MontarRegistro(std::span<const CampoRegistro<Ctx>> campos, const Ctx& ctx, int tamanho) {
  QByteArray b(tamanho, ' ');
  MontarRegistro(campos, ctx, b.data(), tamanho);
  return QString::fromLatin1(b);
}

}  // namespace varno::bankslips::cnab
