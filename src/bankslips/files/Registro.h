#pragma once
// A fixed-width record described as data: one row per field with its positions
// (from 1, both ends included), its fill and where its text comes from. The rows
// of a layout must follow each other without gap or overlap and end at the
// record's width; VerificarLayout says where they do not.

#include <QString>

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

template <class Ctx>
struct CampoRegistro {
  using Valor = QString (*)(const Ctx&);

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

template <class Ctx>
QString MontarRegistro(std::span<const CampoRegistro<Ctx>> campos, const Ctx& ctx, int tamanho) {
  QString registro;
  registro.reserve(tamanho);
  for (const auto& c : campos) {
    const QString texto = c.valor ? c.valor(ctx) : QString::fromLatin1(c.literal);
    if (c.preenche == Preenche::Exato) {
      if (texto.size() != c.largura())
        throw std::logic_error(QStringLiteral("campo %1-%2 recebeu \"%3\"")
                                   .arg(c.de).arg(c.ate).arg(texto).toStdString());
      registro += texto;
    } else {
      registro += PreencherCampo(texto, c.largura(), c.preenche);
    }
  }
  if (registro.size() != tamanho)
    throw std::logic_error("registro com tamanho " + std::to_string(registro.size()));
  return registro;
}

}  // namespace varno::bankslips::cnab
