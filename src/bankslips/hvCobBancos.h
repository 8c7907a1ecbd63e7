// The bank classes and their registry. Everything that differs from bank to bank lives
// in one class per bank, registered under the name "ThvBanco" + three-digit code and
// found by that name at run time. A bank class holds no data: an instance lives for
// one call.
//
// Another component may register further classes, or replace a built-in one by a class
// derived from it (the remittance and return files of banks 104, 341 and 653 are added
// that way by the files library).
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "bankslips/hvCobranca.h"

namespace varno::bankslips {

// The operations a bank class may offer, looked up by name by the dispatch.
enum class TOperacaoBanco {
  GetNomeBanco,
  CalcularDigitoNossoNumero,
  GetCampoLivreCodigoBarra,
  FormatarBoleto,
  GerarRemessa,
  LerRetorno,
};
const char* NomeOperacaoBanco(TOperacaoBanco AOperacao);

// Base of every bank class. An operation that Oferece() denies is "not available" to
// the dispatch; the base implementations of the operations raise.
class ThvClasseBanco {
 public:
  virtual ~ThvClasseBanco() = default;
  virtual bool Oferece(TOperacaoBanco AOperacao) const;

  virtual QString GetNomeBanco();
  virtual QString CalcularDigitoNossoNumero(const ThvTitulo& ATitulo);
  // The 25 characters of positions 20-44 of the bar code.
  virtual QString GetCampoLivreCodigoBarra(const ThvTitulo& ATitulo);
  // Sets the five printed texts the bank writes; a text it does not write keeps the
  // caller's value.
  virtual void FormatarBoleto(const ThvTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                              QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco);
  // Empties Remessa and appends the records of the whole file; true when written.
  virtual bool GerarRemessa(ThvCobranca& ACobranca, QStringList& Remessa);
  // Appends one title per detail record to ACobranca.Titulos; true when read.
  virtual bool LerRetorno(ThvCobranca& ACobranca, const QStringList& Retorno);

  // Writes the free field into out (at least 64 chars) and returns its length. The
  // built-in banks do it without allocating; the default goes through
  // GetCampoLivreCodigoBarra.
  virtual int CampoLivre(const ThvTitulo& ATitulo, char* out);
};

using TFabricaBanco = std::unique_ptr<ThvClasseBanco> (*)();

// Registers (or replaces) the class known by ANomeClasse ("ThvBanco" + code).
void RegistrarClasseBanco(const QString& ANomeClasse, TFabricaBanco AFabrica);
// Takes a class out of the registry (for tests and for a component that goes away);
// removing a built-in bank leaves that bank unavailable until it is registered again.
void RemoverClasseBanco(const QString& ANomeClasse);
// A new instance of the class registered under ANomeClasse; nullptr when none is.
std::unique_ptr<ThvClasseBanco> CriarClasseBanco(const QString& ANomeClasse);
bool ClasseBancoRegistrada(const QString& ANomeClasse);

// The lookup code of an account's bank code: AjustarCampo(Codigo, 3), so "" gives "000".
QString CodigoBancoConsulta(const QString& ACodigo);

// ---------------------------------------------------------------------------
// The 28 built-in banks.

// Common base of the built-in banks: the name and the remittance behaviour come from
// the bank table; the rules are in hvCobBancos.cpp.
class ThvBancoPadrao : public ThvClasseBanco {
 public:
  explicit ThvBancoPadrao(const char* ACodigo);
  const QString& Codigo() const { return FCodigo; }

  bool Oferece(TOperacaoBanco AOperacao) const override;
  QString GetNomeBanco() override;
  QString CalcularDigitoNossoNumero(const ThvTitulo& ATitulo) override;
  QString GetCampoLivreCodigoBarra(const ThvTitulo& ATitulo) override;
  void FormatarBoleto(const ThvTitulo& ATitulo, QString& AAgenciaCodigoCedente, QString& ANossoNumero,
                      QString& ACarteira, QString& AEspecieDocumento, QString& AUsoBanco) override;
  // Banks without files refuse with an error or answer false. Banks 104, 341 and 653
  // do not offer these two here: their files come from the files library.
  bool GerarRemessa(ThvCobranca& ACobranca, QStringList& Remessa) override;
  bool LerRetorno(ThvCobranca& ACobranca, const QStringList& Retorno) override;
  int CampoLivre(const ThvTitulo& ATitulo, char* out) override;

 private:
  QString FCodigo;
  int FIndice;
};

#define VARNO_HV_BANCO(cod)                                 \
  class ThvBanco##cod : public ThvBancoPadrao {             \
   public:                                                  \
    ThvBanco##cod() : ThvBancoPadrao(#cod) {}               \
  };

VARNO_HV_BANCO(001)
VARNO_HV_BANCO(004)
VARNO_HV_BANCO(021)
VARNO_HV_BANCO(033)
VARNO_HV_BANCO(094)
VARNO_HV_BANCO(104)
VARNO_HV_BANCO(212)
VARNO_HV_BANCO(224)
VARNO_HV_BANCO(237)
VARNO_HV_BANCO(246)
VARNO_HV_BANCO(275)
VARNO_HV_BANCO(329)
VARNO_HV_BANCO(341)
VARNO_HV_BANCO(347)
VARNO_HV_BANCO(356)
VARNO_HV_BANCO(399)
VARNO_HV_BANCO(409)
VARNO_HV_BANCO(422)
VARNO_HV_BANCO(453)
VARNO_HV_BANCO(457)
VARNO_HV_BANCO(479)
VARNO_HV_BANCO(604)
VARNO_HV_BANCO(643)
VARNO_HV_BANCO(653)
VARNO_HV_BANCO(707)
VARNO_HV_BANCO(745)
VARNO_HV_BANCO(748)
VARNO_HV_BANCO(756)
#undef VARNO_HV_BANCO

// The codes of the built-in banks, in ascending order.
QStringList CodigosBancosPadrao();

}  // namespace varno::bankslips
