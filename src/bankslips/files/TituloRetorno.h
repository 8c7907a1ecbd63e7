#pragma once
// A title as a return file reports it, in a couple of hundred bytes. A full ThvTitulo
// is some 3 KB before it holds any text (three people, each with an address and an
// account), so a return of hundreds of thousands of titles cannot be held as full
// titles; the readers keep each detail record as a TituloRetorno instead, and build
// the full title only when the collection's list is asked for it. A caller that goes
// through a large return reads these directly (LerRetornoTitulos).

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>

#include "bankslips/hvCobranca.h"

namespace varno::bankslips {

namespace cnab {

// What every title of one return file shares: the reader that read it and the
// header's beneficiary and bank.
struct DadosRetorno {
  enum class Leitor : std::uint8_t { Cnab400Banco341, Cnab400Banco104, Cnab240Banco104 };
  Leitor leitor = Leitor::Cnab400Banco341;
  QString nomeCedente;
  QString codigoBanco;
  // CNAB 240: the rest of the beneficiary, from the file header.
  TTipoInscricao inscricaoCedente = tiPessoaFisica;
  QString cpfCnpjCedente, codigoCedente, agencia, digitoAgencia, conta, digitoConta;
};

// The texts a detail record gives a title.
enum TextoRetorno : std::uint8_t {
  txNossoNumero,
  txSeuNumero,
  txCarteira,
  txMotivo,
  txSacadoNome,
  txSacadoCPF,
  txCedenteCPF,  // CNAB 400: the beneficiary's registration, agency and account
  txAgencia,     // come with every record
  txConta,
  txDigitoConta,
  kTextosRetorno
};

// The amounts, in the order of the title's properties.
enum ValorRetorno : std::uint8_t {
  vlDocumento,
  vlDespesaCobranca,
  vlAbatimento,
  vlDesconto,
  vlMoraJuros,
  vlIOF,
  vlOutrasDespesas,
  vlOutrosCreditos,
  kValoresRetorno
};

// What a reader converted from one record (or a CNAB 240 pair); the texts are views
// of the record's line, copied when the title is made. The defaults are a new title's.
struct CamposRetorno {
  int linha = 0;
  TTipoOcorrencia ocorrencia = toRemessaRegistrar;
  TEspecieDocumento especie = edRecibo;
  TTipoInscricao inscricaoCedente = tiPessoaFisica;
  TTipoInscricao inscricaoSacado = tiPessoaFisica;
  TDateTime vencimento = 0;
  TDateTime credito = 0;
  Currency valores[kValoresRetorno]{};
  QStringView textos[kTextosRetorno]{};
};

}  // namespace cnab

class TituloRetorno final : public ThvTituloAdiado {
 public:
  TituloRetorno(std::shared_ptr<const cnab::DadosRetorno> dados, const cnab::CamposRetorno& campos);
  TituloRetorno(TituloRetorno&&) noexcept = default;
  TituloRetorno& operator=(TituloRetorno&&) noexcept = default;

  // The line of the file the title's record starts at (its segment T in CNAB 240).
  int Linha() const { return linha_; }

  // The title's properties, as the full title built from it has them.
  TTipoOcorrencia TipoOcorrencia() const { return static_cast<TTipoOcorrencia>(ocorrencia_); }
  QString MotivoRejeicaoComando() const { return Texto(cnab::txMotivo); }
  QString SeuNumero() const { return Texto(cnab::txSeuNumero); }
  QString NossoNumero() const { return Texto(cnab::txNossoNumero); }
  QString Carteira() const { return Texto(cnab::txCarteira); }
  TEspecieDocumento EspecieDocumento() const { return static_cast<TEspecieDocumento>(especie_); }
  TDateTime DataVencimento() const { return vencimento_; }
  TDateTime DataCredito() const { return credito_; }
  Currency ValorDocumento() const { return Valor(cnab::vlDocumento); }
  Currency ValorDespesaCobranca() const { return Valor(cnab::vlDespesaCobranca); }
  Currency ValorAbatimento() const { return Valor(cnab::vlAbatimento); }
  Currency ValorDesconto() const { return Valor(cnab::vlDesconto); }
  Currency ValorMoraJuros() const { return Valor(cnab::vlMoraJuros); }
  Currency ValorIOF() const { return Valor(cnab::vlIOF); }
  Currency ValorOutrasDespesas() const { return Valor(cnab::vlOutrasDespesas); }
  Currency ValorOutrosCreditos() const { return Valor(cnab::vlOutrosCreditos); }

  // The payer (Sacado).
  TTipoInscricao SacadoTipoInscricao() const { return static_cast<TTipoInscricao>(inscricaoSacado_); }
  QString SacadoNumeroCPFCGC() const { return Texto(cnab::txSacadoCPF); }
  QString SacadoNome() const { return Texto(cnab::txSacadoNome); }

  // The beneficiary (Cedente) and its account.
  TTipoInscricao CedenteTipoInscricao() const;
  QString CedenteNumeroCPFCGC() const;
  QString CedenteNome() const { return dados_->nomeCedente; }
  QString CodigoCedente() const;
  QString DigitoCodigoCedente() const;
  QString CodigoBanco() const;
  QString CodigoAgencia() const;
  QString DigitoAgencia() const;
  QString NumeroConta() const;
  QString DigitoConta() const;

  // Sets on the title what the record gives (and nothing else): a new title so filled
  // is the title the collection's list builds.
  void Preencher(ThvTitulo& ATitulo) const override;

  // Bytes held for the texts, for the memory benchmark.
  qsizetype BytesTexto() const;

 private:
  QString Texto(cnab::TextoRetorno t) const;
  Currency Valor(cnab::ValorRetorno v) const { return Currency::FromRaw(valores_[v]); }

  std::shared_ptr<const cnab::DadosRetorno> dados_;
  std::unique_ptr<char[]> texto_;  // the texts one after another, in UTF-8
  qint64 valores_[cnab::kValoresRetorno];
  TDateTime vencimento_;
  TDateTime credito_;
  int linha_;
  std::uint8_t tamanhos_[cnab::kTextosRetorno];
  std::uint8_t ocorrencia_;
  std::uint8_t especie_;
  std::uint8_t inscricaoCedente_;
  std::uint8_t inscricaoSacado_;
};

}  // namespace varno::bankslips
