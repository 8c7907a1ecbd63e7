// Bank-slip (boleto) core: the slip model, the text and check-digit routines, the
// bar-code object and the title operations that go through the bank registry
// (hvCobBancos.h). Qt Core only.
//
// Properties are public data members named as the system names them; computed or
// read-only properties are methods of the same name. Sub-objects are owned by value
// and filled in place: they are never replaced (copying is disabled; use Assign).
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <typeinfo>
#include <vector>

class QDate;
class QDateTime;
class QImage;
class QPrinter;

namespace varno::bankslips {

// ---------------------------------------------------------------------------
// Errors

// A plain error carrying its text (the system's messages are used verbatim).
class Exception : public std::exception {
 public:
  explicit Exception(const QString& AMessage);
  const QString& Message() const noexcept { return FMessage; }
  const char* what() const noexcept override { return FUtf8.constData(); }

 private:
  QString FMessage;
  QByteArray FUtf8;
};

// A text that should be an integer is not ("'X' is not a valid integer value").
// Raised by the check-digit routines for any character other than "0"-"9".
class EConvertError : public Exception {
 public:
  using Exception::Exception;
};

// List index out of range or an ownership conflict in ThvTituloList.
class EListError : public Exception {
 public:
  using Exception::Exception;
};

// ---------------------------------------------------------------------------
// Amounts and dates

// Fixed-point amount with four decimal places, kept as a count of ten-thousandths.
class Currency {
 public:
  constexpr Currency() = default;
  static constexpr Currency FromRaw(qint64 ATenThousandths) { return Currency(ATenThousandths); }
  static constexpr Currency FromCents(qint64 ACents) { return Currency(ACents * 100); }
  // Rounded to four decimals on the value's shortest decimal form, halves away from zero.
  static Currency FromDouble(double AValue);

  constexpr qint64 Raw() const { return FRaw; }
  double ToDouble() const { return static_cast<double>(FRaw) / 10000.0; }
  // Whole cents, halves away from zero.
  constexpr qint64 Cents() const { return FRaw >= 0 ? (FRaw + 50) / 100 : -((-FRaw + 50) / 100); }
  constexpr bool IsZero() const { return FRaw == 0; }

  friend constexpr bool operator==(Currency a, Currency b) { return a.FRaw == b.FRaw; }
  friend constexpr auto operator<=>(Currency a, Currency b) { return a.FRaw <=> b.FRaw; }
  friend constexpr Currency operator+(Currency a, Currency b) { return Currency(a.FRaw + b.FRaw); }
  friend constexpr Currency operator-(Currency a, Currency b) { return Currency(a.FRaw - b.FRaw); }

 private:
  constexpr explicit Currency(qint64 ARaw) : FRaw(ARaw) {}
  qint64 FRaw = 0;
};

// Date and time as days since 30 December 1899, the time as the fraction (0 = no date).
using TDateTime = double;

TDateTime EncodeDate(int AYear, int AMonth, int ADay);
TDateTime EncodeDateTime(int AYear, int AMonth, int ADay, int AHour, int AMinute, int ASecond);
TDateTime DateTimeFromQDate(const QDate& ADate);
TDateTime DateTimeFromQDateTime(const QDateTime& ADateTime);
QDate DateFromDateTime(TDateTime AValue);            // the day part (invalid-free for any value)
QDateTime QDateTimeFromDateTime(TDateTime AValue);  // local time
// The clock of the component (the current local date and time). Tests may replace it;
// nullptr restores the system clock.
using TRelogio = TDateTime (*)();
TDateTime Agora();
void DefinirRelogio(TRelogio ARelogio);

// ---------------------------------------------------------------------------
// Enumerations (the order is the stored ordinal)

enum TTipoInscricao : int { tiPessoaFisica, tiPessoaJuridica, tiOutro };
enum TAceiteDocumento : int { adSim, adNao };
enum TImprimeComprovanteEntrega : int { aSim, aNao };
enum TImprimeFichaRegistro : int { tSim, tNao };
enum TEmissaoBoleto : int { ebBancoEmite, ebClienteEmite, ebBancoReemite, ebBancoNaoReemite };
enum TLayoutArquivo : int { laCNAB240, laCNAB400, laOutro };
enum TTipoMovimento : int { tmRemessa, tmRetorno, tmRemessaTeste, tmRetornoTeste, tmOutro };

enum TEspecieDocumento : int {
  edAluguel,
  edApoliceSeguro,
  edCheque,
  edContrato,
  edContribuicaoConfederativa,
  edCosseguros,
  edDividaAtivaEstado,
  edDividaAtivaMunicipio,
  edDividaAtivaUniao,
  edDuplicataMercantil,
  edDuplicataMercantialIndicacao,
  edDuplicataRural,
  edDuplicataServico,
  edDuplicataServicoIndicacao,
  edFatura,
  edLetraCambio,
  edMensalidadeEscolar,
  edNotaCreditoComercial,
  edNotaCreditoExportacao,
  edNotaCreditoIndustrial,
  edNotaCreditoRural,
  edNotaDebito,
  edNotaPromissoria,
  edNotaPromissoriaRural,
  edNotaSeguro,
  edOutros,
  edParcelaConsorcio,
  edRecibo,
  edTriplicataMercantil,
  edTriplicataServico,
  edWarrant,
};

enum TTipoOcorrencia : int {
  // remittance commands
  toRemessaRegistrar,
  toRemessaBaixar,
  toRemessaDebitarEmConta,
  toRemessaConcederAbatimento,
  toRemessaCancelarAbatimento,
  toRemessaConcederDesconto,
  toRemessaCancelarDesconto,
  toRemessaAlterarVencimento,
  toRemessaProtestar,
  toRemessaCancelarInstrucaoProtesto,
  toRemessaDispensarJuros,
  toRemessaAlterarNomeEnderecoSacado,
  toRemessaAlterarNumeroControle,
  toRemessaOutrasOcorrencias,
  // return occurrences
  toRetornoRegistroConfirmado,
  toRetornoRegistroRecusado,
  toRetornoComandoRecusado,
  toRetornoLiquidado,
  toRetornoLiquidadoEmCartorio,
  toRetornoLiquidadoParcialmente,
  toRetornoLiquidadoSaldoRestante,
  toRetornoLiquidadoSemRegistro,
  toRetornoLiquidadoPorConta,
  toRetornoBaixaSolicitada,
  toRetornoBaixado,
  toRetornoBaixadoPorDevolucao,
  toRetornoBaixadoFrancoPagamento,
  toRetornoBaixaPorProtesto,
  toRetornoRecebimentoInstrucaoBaixar,
  toRetornoBaixaOuLiquidacaoEstornada,
  toRetornoTituloEmSer,
  toRetornoRecebimentoInstrucaoConcederAbatimento,
  toRetornoAbatimentoConcedido,
  toRetornoRecebimentoInstrucaoCancelarAbatimento,
  toRetornoAbatimentoCancelado,
  toRetornoRecebimentoInstrucaoConcederDesconto,
  toRetornoDescontoConcedido,
  toRetornoRecebimentoInstrucaoCancelarDesconto,
  toRetornoDescontoCancelado,
  toRetornoRecebimentoInstrucaoAlterarDados,
  toRetornoDadosAlterados,
  toRetornoRecebimentoInstrucaoAlterarVencimento,
  toRetornoVencimentoAlterado,
  toRetornoAlteracaoDadosNovaEntrada,
  toRetornoAlteracaoDadosBaixa,
  toRetornoRecebimentoInstrucaoProtestar,
  toRetornoProtestado,
  toRetornoRecebimentoInstrucaoSustarProtesto,
  toRetornoProtestoSustado,
  toRetornoInstrucaoProtestoRejeitadaSustadaOuPendente,
  toRetornoDebitoEmConta,
  toRetornoRecebimentoInstrucaoAlterarNomeSacado,
  toRetornoNomeSacadoAlterado,
  toRetornoRecebimentoInstrucaoAlterarEnderecoSacado,
  toRetornoEnderecoSacadoAlterado,
  toRetornoEncaminhadoACartorio,
  toRetornoRetiradoDeCartorio,
  toRetornoRecebimentoInstrucaoDispensarJuros,
  toRetornoJurosDispensados,
  toRetornoManutencaoTituloVencido,
  toRetornoRecebimentoInstrucaoAlterarTipoCobranca,
  toRetornoTipoCobrancaAlterado,
  toRetornoDespesasProtesto,
  toRetornoDespesasSustacaoProtesto,
  toRetornoDebitoCustasAntecipadas,
  toRetornoCustasCartorioDistribuidor,
  toRetornoCustasEdital,
  toRetornoProtestoOuSustacaoEstornado,
  toRetornoDebitoTarifas,
  toRetornoAcertoDepositaria,
  toRetornoOutrasOcorrencias,
};

// ---------------------------------------------------------------------------
// Text and check-digit routines

// Texto upper-cased, trimmed, reduced to printable ASCII (accented letters lose the
// accent, anything else becomes a space) and fitted to exactly Tamanho characters:
// right-aligned keeps the rightmost characters and fills on the left. A fill that is
// not a letter or digit becomes a space.
QString AjustarCampo(const QString& Texto, int Tamanho, bool AlinharEsquerda = false,
                     QChar Caractere = QLatin1Char('0'));
QString AjustarCampo(qint64 Valor, int Tamanho, bool AlinharEsquerda = false,
                     QChar Caractere = QLatin1Char('0'));

// Digit routines: digits only, anything else raises EConvertError.
QString DigitoMod10(QStringView Valor);
QString DigitoMod11(QStringView Valor, int Base = 9, bool Resto = false);
QString DigitoMod11Safra(QStringView Valor, int Base = 9, bool Resto = false);
QString SomaPesos1973(QStringView Valor);

// Due-date factor of the bar code: days since 7 Oct 1997; from 22 Feb 2025 (day 10000)
// on it restarts at 1000 and runs to 9999 again.
QString FatorDiasVencimento(TDateTime Data);

// Texto put into an edit mask ("!000\.000\.000\-00;0; " and the like): see the .cpp.
QString AplicarMascara(const QString& Mascara, const QString& Texto);

// Drops everything before the first "-" or digit 1-9 (empty when there is none).
QString CortarZerosEsquerda(const QString& Texto);

// ---------------------------------------------------------------------------
// Bar code

// Monochrome picture of a bar code: every row is the same, so it is held as columns
// (true = black). Texto is what was written at the top-left corner ("Erro").
class ThvBitmap {
 public:
  int Width() const { return static_cast<int>(FColunas.size()); }
  int Height() const { return FHeight; }
  bool Pixel(int x, int y) const { return y >= 0 && y < FHeight && x >= 0 && x < Width() && FColunas[x]; }
  const std::vector<bool>& Colunas() const { return FColunas; }
  const QString& Texto() const { return FTexto; }

  // for the bar-code object
  std::vector<bool> FColunas;
  int FHeight = 0;
  QString FTexto;
};

// The 44-digit code of a slip, its digitable line and its Interleaved 2 of 5 picture.
class ThvCobCodBar {
 public:
  QString Codigo;

  QString LinhaDigitavel() const;  // computed on each read
  ThvBitmap Imagem() const;        // a new picture on each read, 50 pixels high
  // Elements of the bar code: "0" narrow, "1" wide, bars at odd positions; "Erro" when
  // Codigo holds a non-digit.
  QString MontarPadraoBarras() const;
};

// ---------------------------------------------------------------------------
// Model

// Text cut to at most N characters on assignment.
template <int N>
class TTextoLimitado {
 public:
  TTextoLimitado() = default;
  TTextoLimitado(const QString& s) : FValor(s.left(N)) {}  // NOLINT(implicit)
  TTextoLimitado(const char* s) : FValor(QString::fromUtf8(s).left(N)) {}  // NOLINT
  TTextoLimitado& operator=(const QString& s) { FValor = s.left(N); return *this; }
  TTextoLimitado& operator=(const char* s) { FValor = QString::fromUtf8(s).left(N); return *this; }
  operator const QString&() const { return FValor; }  // NOLINT(implicit)
  const QString& Texto() const { return FValor; }
  friend bool operator==(const TTextoLimitado& a, const QString& b) { return a.FValor == b; }
  friend bool operator==(const TTextoLimitado& a, const char* b) { return a.FValor == QString::fromUtf8(b); }

 private:
  QString FValor;
};
using TEstado = TTextoLimitado<2>;
using TCEP = TTextoLimitado<8>;

class ThvEndereco {
 public:
  ThvEndereco() = default;
  ThvEndereco(const ThvEndereco&) = delete;
  ThvEndereco& operator=(const ThvEndereco&) = delete;
  void Assign(const ThvEndereco& Source);

  QString Rua;
  QString Numero;
  QString Complemento;
  QString Bairro;
  QString Cidade;
  TEstado Estado;
  TCEP CEP;
  QString EMail;
};

// The bank of an account: keeps only its code.
class ThvBanco {
 public:
  ThvBanco() = default;
  ThvBanco(const ThvBanco&) = delete;
  ThvBanco& operator=(const ThvBanco&) = delete;
  void Assign(const ThvBanco& Source);

  const QString& Codigo() const { return FCodigo; }
  // Three characters, right-aligned and zero-filled; "000" becomes empty.
  void SetCodigo(const QString& Value);
  QString Digito() const;  // DigitoMod11 of the code, base 9; empty for no code
  QString Nome() const;    // GetNomeBanco of the bank class (dispatch)

 private:
  QString FCodigo;
};

class ThvContaBancaria {
 public:
  ThvContaBancaria() = default;
  ThvContaBancaria(const ThvContaBancaria&) = delete;
  ThvContaBancaria& operator=(const ThvContaBancaria&) = delete;
  // Copies the bank and the account fields; leaves the correspondent fields, CIP,
  // BoletoResponsabilidade, ImprimirDigitoBoleto and NossoNumeroRegraPadrao alone.
  void Assign(const ThvContaBancaria& Source);

  ThvBanco Banco;
  QString CodigoAgencia;
  QString DigitoAgencia;
  QString PostoAgencia;
  QString NumeroConta;
  QString DigitoConta;
  QString BancoCorrespondente;
  QString CodigoAgenciaCorrespondente;
  QString DigitoAgenciaCorrespondente;
  QString NumeroContaCorrespondente;
  QString DigitoContaCorrespondente;
  QString CIP;
  QString NomeCliente;
  QString TipoConta;
  QString UsoBanco;
  QString TipoContrato;
  QString NumeroContrato;
  QString DigitoContrato;
  int ImprimirDigitoBoleto = 0;    // 1 = print the our-number check digit
  int NossoNumeroRegraPadrao = 0;  // 1 = standard our-number layout (bank 237)
  QString BoletoResponsabilidade;  // "S" = guarantor wording
};

class ThvPessoa {
 public:
  ThvPessoa() = default;
  virtual ~ThvPessoa() = default;
  ThvPessoa(const ThvPessoa&) = delete;
  ThvPessoa& operator=(const ThvPessoa&) = delete;
  void Assign(const ThvPessoa& Source);

  TTipoInscricao TipoInscricao = tiPessoaFisica;
  QString NumeroCPFCGC;
  QString Nome;
  QString EnderecoCedente;
  QString RazaoSocial;
  ThvEndereco Endereco;
  ThvContaBancaria ContaBancaria;
};

class ThvCedente : public ThvPessoa {
 public:
  // The person part, then the agreement and beneficiary codes; leaves
  // IdentificacaoEmpresa and CodigoEmpresaBanco alone.
  void Assign(const ThvCedente& Source);
  using ThvPessoa::Assign;

  QString CodigoConvenio;
  QString IdentificacaoEmpresa;
  QString CodigoEmpresaBanco;
  QString CodigoCedente;
  QString DigitoCodigoCedente;
  QString LinhaDigitavelRecibPagador;  // "1" prints the digitable line on the payer's receipt
  bool Cedente7posicoes = false;
};

// Component base: an optional owner that frees its components, a Name and a Tag.
class ThvComponent {
 public:
  explicit ThvComponent(ThvComponent* AOwner = nullptr);
  virtual ~ThvComponent();
  ThvComponent(const ThvComponent&) = delete;
  ThvComponent& operator=(const ThvComponent&) = delete;

  ThvComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  ThvComponent* Components(int Index) const { return FComponents.at(static_cast<size_t>(Index)); }
  void InsertComponent(ThvComponent* AComponent);  // takes ownership
  void RemoveComponent(ThvComponent* AComponent);  // gives ownership back

  QString Name;
  qintptr Tag = 0;

 private:
  ThvComponent* FOwner = nullptr;
  std::vector<ThvComponent*> FComponents;
};

class ThvCobranca;

// One slip.
class ThvTitulo : public ThvComponent {
 public:
  explicit ThvTitulo(ThvComponent* AOwner = nullptr);
  ~ThvTitulo() override;

  // Copies the slip's data; leaves DataJuliana, ChaveASBACE, Name and Tag alone.
  void Assign(const ThvTitulo& Source);

  TTipoOcorrencia TipoOcorrencia = toRemessaRegistrar;
  QString OcorrenciaOriginal;
  QString MotivoRejeicaoComando;
  QString LocalPagamento;
  ThvCedente Cedente;
  ThvPessoa Sacado;
  ThvPessoa SacadoAvalista;
  QString SeuNumero;
  QString NossoNumero;
  QString NumeroDocumento;
  QString Carteira;
  TAceiteDocumento AceiteDocumento = adNao;
  TImprimeComprovanteEntrega ImprimeComprovanteEntrega = aNao;
  TImprimeFichaRegistro ImprimeFichaRegistro = tNao;
  TEspecieDocumento EspecieDocumento = edRecibo;
  TDateTime DataProcessamento = 0;
  TDateTime DataDocumento = 0;
  TDateTime DataVencimento = 0;
  TDateTime DataOcorrencia = 0;
  TDateTime DataCredito = 0;
  TDateTime DataAbatimento = 0;
  TDateTime DataDesconto = 0;
  TDateTime DataMoraJuros = 0;
  TDateTime DataProtesto = 0;
  TDateTime DataBaixa = 0;
  Currency ValorDocumento;
  Currency ValorDespesaCobranca;
  Currency ValorAbatimento;
  Currency ValorDesconto;
  Currency ValorMoraJuros;  // interest per day
  Currency ValorIOF;
  Currency ValorOutrasDespesas;
  Currency ValorOutrosCreditos;
  QStringList Instrucoes;  // assigning copies the lines
  TEmissaoBoleto EmissaoBoleto = ebClienteEmite;
  Currency DescontoAbatimento;
  Currency ValorCobrado;
  QString Parcela;
  int TipoIdentificadorBoleto = 4;
  int CobrancaRegistrada = 1;  // 0 = unregistered collection
  QString DataJuliana;
  QString ChaveASBACE;  // set by CodigoBarra for bank 021, cleared for the others
  int GeraObsevacaoPadraoVariaveis = 0;

  void SetInstrucoes(const QStringList& Value) { Instrucoes = Value; }

  // Bar code of the slip (bank registry). Sets or clears ChaveASBACE.
  ThvCobCodBar CodigoBarra();
  // Check digit of the our number by the bank's rule.
  QString DigitoNossoNumero() const { return CalcularDigitoNossoNumero(); }
  QString CalcularDigitoNossoNumero() const;

  // The three texts read as numbers (running locale), added, written back.
  QString ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const;

  // --- Print, preview, PDF and pictures: defined in src/bankslips/print/ ---
  void Visualizar();
  void Imprimir();
  QString GerarPDF(const QString& Operacao, const QString& OrigemGeracao, QStringList& MensagemInstrucao);
  QImage ImagemBoleto();
  QImage ImagemFichaCompensacao();
  // Makes the first installed printer whose upper-cased name contains "PDF" the
  // printer of the report (no change when there is none or it already is).
  void EscolherImpressoraPDF(QPrinter& ARelatorio) const;
};

// A title the list builds only when it is reached: a return file keeps each read
// record that way, so a large file does not hold a full title (some 3 KB) for every
// record. Preencher fills a fresh title.
class ThvTituloAdiado {
 public:
  ThvTituloAdiado() = default;
  virtual ~ThvTituloAdiado() = default;
  virtual void Preencher(ThvTitulo& ATitulo) const = 0;

 protected:
  // A copy is a record of its own, not built by any list.
  ThvTituloAdiado(const ThvTituloAdiado&) noexcept {}
  ThvTituloAdiado& operator=(const ThvTituloAdiado&) noexcept { return *this; }

 private:
  friend class ThvTituloList;
  ThvTitulo* FConstruido = nullptr;  // the title the list built from it, while it keeps one
};

// Owning list of titles.
//
// A title added as a record (AddAdiado) is built when it is reached. The list keeps
// the last kConstruidos titles it built; building one more frees the oldest of them
// unless a caller changed it (a changed title is kept for good). So a reference or
// pointer to such a title stays valid while fewer than kConstruidos other records are
// built (reaching a title that is already built builds nothing); a title reached again
// after that is built again, with its values and at another address. Titles added by
// Add, Insert or SetItem are the caller's objects and stay until removed.
class ThvTituloList {
 public:
  static constexpr int kConstruidos = 256;

  ThvTituloList() = default;
  ~ThvTituloList();
  ThvTituloList(const ThvTituloList&) = delete;
  ThvTituloList& operator=(const ThvTituloList&) = delete;

  int Count() const { return static_cast<int>(FItems.size()); }
  // Appends a title that is built when reached (Items, GetItem and the like); its index.
  int AddAdiado(std::unique_ptr<ThvTituloAdiado> ATitulo);
  // Appends a copy (by Assign) of ATitulo; the caller keeps its object.
  int Add(const ThvTitulo& ATitulo);
  // Hands ATitulo itself to the list (it leaves its owner component, if any).
  void Insert(int Index, ThvTitulo* ATitulo);
  void Insert(int Index, std::unique_ptr<ThvTitulo> ATitulo) {
    Insert(Index, ATitulo.get());
    ATitulo.release();
  }
  ThvTitulo& Items(int Index) const { return *GetItem(Index); }
  ThvTitulo& operator[](int Index) const { return *GetItem(Index); }
  ThvTitulo* GetItem(int Index) const;
  // Puts ATitulo at Index and frees the title that was there (putting a title at its
  // own place changes nothing).
  void SetItem(int Index, ThvTitulo* ATitulo);
  int Remove(ThvTitulo* ATitulo);  // frees it; its former index or -1
  int IndexOf(const ThvTitulo* ATitulo) const;
  // First title at or after AStartAt whose class is T (AExact) or derives from T.
  template <class T>
  int FindInstanceOf(bool AExact = true, int AStartAt = 0) const {
    for (int i = std::max(AStartAt, 0); i < Count(); ++i) {
      ThvTitulo* t = GetItem(i);
      if (AExact ? typeid(*t) == typeid(T) : dynamic_cast<T*>(t) != nullptr) return i;
    }
    return -1;
  }
  void Clear();

 private:
  void CheckIndex(int Index) const;
  // A title of the caller's (titulo) or a record (adiado) with the title built from it.
  struct Item {
    ThvTitulo* titulo;
    ThvTituloAdiado* adiado;
    ThvTitulo* Atual() const { return titulo ? titulo : adiado ? adiado->FConstruido : nullptr; }
  };
  static void Liberar(const Item& AItem);
  // The records whose titles were built last, oldest at FProximo (null: removed).
  // Reading a title builds it, which leaves the list as it was: hence mutable.
  void Guardar(ThvTituloAdiado* ARegistro) const;
  void Esquecer(const ThvTituloAdiado* ARegistro);
  mutable std::vector<Item> FItems;
  mutable std::vector<ThvTituloAdiado*> FConstruidos;
  mutable size_t FProximo = 0;
};

// The collection of titles for remittance and return files.
class ThvCobranca : public ThvComponent {
 public:
  explicit ThvCobranca(ThvComponent* AOwner = nullptr);
  ~ThvCobranca() override;

  QString NomeArquivo;
  int NumeroArquivo = 0;
  TDateTime DataArquivo = 0;
  TLayoutArquivo LayoutArquivo = laCNAB400;
  TTipoMovimento TipoMovimento = tmRetorno;
  ThvTituloList Titulos;

  // --- Remittance and return files, report: defined in src/bankslips/files/ ---
  bool GerarRemessa();
  bool LerRetorno();
  QStringList GerarRelatorio() const;
  QStringList Relatorio() const { return GerarRelatorio(); }
};

}  // namespace varno::bankslips
