#include "bankslips/files/Registro.h"

#include "bankslips/hvCobranca.h"

namespace varno::bankslips::cnab {

QString PreencherCampo(const QString& texto, int largura, Preenche preenche) {
  switch (preenche) {
    case Preenche::Zeros:
      return AjustarCampo(texto, largura, false, QLatin1Char('0'));
    case Preenche::Brancos:
      return AjustarCampo(texto, largura, true, QLatin1Char(' '));
    case Preenche::DireitaBrancos:
      return AjustarCampo(texto, largura, false, QLatin1Char(' '));
    case Preenche::EsquerdaZeros:
      return AjustarCampo(texto, largura, true, QLatin1Char('0'));
    case Preenche::Exato:
      break;
  }
  return texto;
}

}  // namespace varno::bankslips::cnab
