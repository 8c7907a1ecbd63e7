#pragma once
// The price-release list of one company and the save validation of a release.
// Order entry creates the list hidden (F_LiberacaoPreco, owned by the order
// editor) and drives it: SetEmpresa (the company combo's key value),
// B_LocalizaClick, then B_NovoClick with B_Novo, B_Altera or B_Exclui as sender.
//
// The approval bands: each band of the saving user allows a discount below the
// reference price, as a percentage or (type 'V') as an amount per unit. A user
// with PERMITE_PREC_FORA_FX_LIBERACAO may still grant outside them; the release
// is then marked LIBERADO_PRECO_FORA_ALCADA.
#include <QString>
#include <vector>

#include "approvals/C_LiberacaoPreco.h"
#include "platform/db/Query.h"
#include "platform/ui/DataSource.h"

class QComboBox;
class QFrame;
class QLabel;
class QToolButton;

namespace varno::approvals {

struct FaixaLiberacao {
  double minimo = 0;
  double maximo = 0;
  QString tipo;  // "V": amount per unit; anything else: percentage
  bool porValor() const { return tipo == QLatin1String("V"); }
};

enum class Alcada {
  SemDesconto,  // the released price is not below the reference: no band needed
  NaFaixa,      // a band covers the discount
  ForaDaFaixa,  // no band covers it, but the user may grant outside his bands
  Recusada,     // no band covers it and the user may not: mensagem says why
};

struct ResultadoAlcada {
  Alcada alcada = Alcada::SemDesconto;
  QString mensagem;  // for Recusada, and the advisory text of ForaDaFaixa
  double percentual = 0;
  double valor = 0;
};

// Discount measures, rounded to two decimals (only meaningful when anterior > liberado).
double PercentualDesconto(double anterior, double liberado);
double ValorDesconto(double anterior, double liberado);

// The walk over the user's bands (ordered by their minimum) of one release.
ResultadoAlcada AvaliaAlcada(const std::vector<FaixaLiberacao>& faixas, double anterior, double liberado,
                             bool permiteForaFaixa);
// The batch release's rule: bands grouped by type (per type the lowest minimum and
// the highest maximum), ordered by that minimum; only the last group decides.
ResultadoAlcada AvaliaAlcadaAgrupada(const std::vector<FaixaLiberacao>& faixas, double anterior, double liberado,
                                     bool permiteForaFaixa);
// Groups a user's bands as AvaliaAlcadaAgrupada does.
std::vector<FaixaLiberacao> AgrupaFaixasPorTipo(const std::vector<FaixaLiberacao>& faixas);

// The session user's bands, ordered by PERCENTUAL_MINIMO.
std::vector<FaixaLiberacao> FaixasUsuario();
// PERMITE_PREC_FORA_FX_LIBERACAO of the session user's employee row (false without one).
bool PermitePrecoForaFaixa();


class TF_LiberacaoPrecoDetalhe;

// The list query and its update statements (MainTable of the form).
const char* SqlListaLiberacoes();

class TF_LiberacaoPreco : public TCF_LiberacaoPreco {
  Q_OBJECT
 public:
  explicit TF_LiberacaoPreco(QWidget* parent = nullptr);
  ~TF_LiberacaoPreco() override;

  // ---- components ----
  QFrame* Panel1 = nullptr;
  QLabel* Label1 = nullptr;
  QComboBox* DBLookupComboBox1 = nullptr;  // item data: CODIGO_EMPRESA
  ui::DataGrid* DBGrid1 = nullptr;
  QFrame* Panel2 = nullptr;
  QToolButton* SpeedButton1 = nullptr;  // "Planilha de Liberação"
  db::Query Q_Empresa;
  ui::DataSource DS_Empresa;
  db::Query Q_Parametros;
  db::Query Q_PermissaoUsuario;

  // ---- operations order entry drives ----
  // The combo's key value: moves Q_Empresa to that company (unknown: stays).
  void SetEmpresa(double codigoEmpresa);
  void B_LocalizaClick();
  // By sender: B_Novo a new release, B_Altera or DBGrid1 the current one,
  // B_Exclui (only while enabled) deletes it after the question.
  void B_NovoClick(QObject* Sender);

  // ---- handlers ----
  void FormShow();
  void FormDestroy();
  void DBLookupComboBox1CloseUp();
  void MainTableAfterInsert(db::Dataset&);
  void MainTableAfterOpen(db::Dataset&);
  void MainTableBeforePost(db::Dataset&);
  void SpeedButton1Click();
  void B_PrintClick();

  // The company Q_Empresa is on.
  double EmpresaAtual() const;
  // tabela_preco_descentralizada of Q_Parametros.
  bool TabelaDescentralizada() const;
  // Panel2 is the mark of a table that varies by sold unit (it is hidden while
  // the list itself is hidden, so the mark is kept apart from the widget).
  bool PainelVariacaoVisivel() const { return painelVariacao_; }
  void SetPainelVariacao(bool on);

 private:
  void abreParametros(double empresa);
  bool painelVariacao_ = false;
};

extern TF_LiberacaoPreco* F_LiberacaoPreco;

}  // namespace varno::approvals
