#pragma once
// The account and slip data the bank-rule tests (digits, free fields, bar codes and
// printed texts) start every bank case from.
#include <QString>

#include "bankslips/hvCobranca.h"

namespace varno::bankslips::teste {

inline void PreencherBase(ThvTitulo& t, const QString& banco) {
  ThvContaBancaria& c = t.Cedente.ContaBancaria;
  c.Banco.SetCodigo(banco);
  c.CodigoAgencia = QStringLiteral("1234");
  c.DigitoAgencia = QStringLiteral("5");
  c.PostoAgencia = QStringLiteral("07");
  c.NumeroConta = QStringLiteral("1234567");
  c.DigitoConta = QStringLiteral("8");
  c.TipoContrato = QStringLiteral("02");
  c.NumeroContrato = QStringLiteral("7654321");
  c.DigitoContrato = QStringLiteral("3");
  t.Cedente.CodigoCedente = QStringLiteral("7654321");
  t.Cedente.DigitoCodigoCedente = QStringLiteral("9");
  t.Cedente.CodigoConvenio = QStringLiteral("1234567");
  t.Cedente.CodigoEmpresaBanco = QStringLiteral("87654321");
  t.Carteira = QStringLiteral("109");
  t.NossoNumero = QStringLiteral("12345678");
  t.Parcela = QStringLiteral("1");
  t.DataVencimento = EncodeDate(2025, 3, 15);  // factor 1021 after the restart
}

}  // namespace varno::bankslips::teste
