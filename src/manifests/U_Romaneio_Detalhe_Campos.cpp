// The manifest editor's header fields: what leaving each code field checks and fills in, and
// the search behind each field's button (and F3).
#include <QLineEdit>
#include <QToolButton>

#include "common/RotinasBanco.h"
#include "forms/U_PesquisaGlobal.h"
#include "forms/U_PesquisaGlobal5.h"
#include "manifests/U_Romaneio.h"
#include "manifests/U_RomaneioCampos.h"
#include "manifests/U_RomaneioValidacao.h"
#include "manifests/U_Romaneio_Detalhe.h"
#include "manifests/U_Romaneio_Detalhe_Sql.h"
#include "platform/db/DbError.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Prompts.h"
#include "manifests/U_Romaneio_Detalhe_Interno.h"

namespace varno::manifests {

namespace {

using db::Value;

QString qs(const std::string& s) { return QString::fromStdString(s); }

// Does nothing for a null control or one that is hidden, disabled or takes no focus, so callers
// need not check first.
void foca(QWidget* w) {
  if (w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) w->setFocus(Qt::OtherFocusReason);
}

// Judges the trimmed text, so a code made only of spaces counts as blank here, which isNull()
// alone would not catch.
bool vazio(const db::Field& f) { return QString::fromStdString(f.asString()).trimmed().isEmpty(); }

}  // namespace

// ------------------------------------------------------------------ header fields

void TF_Romaneio_Detalhe::DBEdit2Exit() {
  db::Dataset& r = R();
  // A null code is not looked up; it ends in the same empty result as a code no carrier answers
  // to, and the branch below handles both.
  const std::optional<DadosTransportadora> t =
      r.fieldByName("SEQUENCIAL_TRANSPORTADORA").isNull()
          ? std::nullopt
          : LeTransportadora(r.fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat());
  if (!t) {
    if (r.isEditing()) {
      r.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").clear();
      r.fieldByName("ID_CTE_PEDIDO").clear();
      // The monitoring flag drops to 0 only when a code was entered and not found; with a null
      // code the flag keeps its value.
      if (!r.fieldByName("SEQUENCIAL_TRANSPORTADORA").isNull()) r.fieldByName("UTILIZA_SISTEMA_MONITORAMENTO").setAsFloat(0);
    }
    mostraPedidoCTe(false);
  } else {
    if (r.isEditing()) {
      r.fieldByName("RAZAO_SOCIAL_TRANSPORTADORA").setValue(t->razaoSocial);
      r.fieldByName("UTILIZA_SISTEMA_MONITORAMENTO").setValue(t->monitoramento);
    }
    // Shown or hidden before the refusal check, because aplicaRecusa does not return: a refused
    // carrier still has its name, monitoring flag and order controls on screen, but brings no
    // plate.
    mostraPedidoCTe(t->geraConhecimento);
    if (auto recusa = RecusaTransportadora(*t)) aplicaRecusa(*recusa, false);
    // The carrier's own plate comes along when the manifest has none.
    if (r.isEditing() && vazio(r.fieldByName("PLACA_VEICULO"))) {
      // Plate and state are taken as a pair, and only when the plate is blank, so a plate already
      // on the manifest survives a change of carrier.
      r.fieldByName("PLACA_VEICULO").setValue(t->placa);
      r.fieldByName("UF_PLACA").setValue(t->uf);
    }
  }
  AbrePeso();
  DecideMonitoramento();
}

void TF_Romaneio_Detalhe::edtVeiculoExit() {
  db::Dataset& r = R();
  // Leaving the vehicle blank clears only its description; plate, crew, weighing and totals stay
  // as they are.
  if (vazio(r.fieldByName("CODIGO_VEICULO"))) {
    r.fieldByName("VEICULO_DESCRICAO").clear();
    return;
  }
  DadosVeiculo v;
  // A refused vehicle ends the exit here, before the description, plate, weighing or crew are
  // touched.
  if (auto recusa = VerificaVeiculo(r.fieldByName("CODIGO_VEICULO").value(), v)) aplicaRecusa(*recusa, false);
  r.fieldByName("VEICULO_DESCRICAO").setValue(v.descricao);
  AbrePeso();
  // Unlike the carrier's exit, this replaces a plate already present. The weighing below goes with
  // it, since it was chosen for the earlier plate, and this happens on every exit with an accepted
  // code, even an unchanged one.
  r.fieldByName("PLACA_VEICULO").setAsString(v.placa.toStdString());
  r.fieldByName("UF_PLACA").setAsString(v.uf.toStdString());
  r.fieldByName("ID_PESAGEM").clear();
  // Default crew only when both crew fields are blank.
  if (!vazio(r.fieldByName("CODIGO_MOTORISTA")) || !vazio(r.fieldByName("CODIGO_ENTREGADOR"))) return;
  // Zero stands for "no employee": both stay 0 when the vehicle has no default crew row, which
  // leads to the first branch below.
  double motorista = 0, entregador = 0;
  db::withQuery([&](db::Query& q) {
    q.sql() = kSqlEquipePadraoVeiculo;
    q.paramByName("CODIGO_VEICULO").setValue(r.fieldByName("CODIGO_VEICULO").value());
    q.open();
    if (!q.isEmpty()) {
      motorista = q.fieldByName("CODIGO_MOTORISTA").asFloat();
      entregador = q.fieldByName("CODIGO_ENTREGADOR").asFloat();
    }
  });
  if (motorista == 0 && entregador == 0) {
    for (const char* c : {"CODIGO_MOTORISTA", "CODIGO_ENTREGADOR", "MOTORISTA_NOME", "ENTREGADOR_NOME"})
      r.fieldByName(c).clear();
  } else if (motorista > 0 && entregador == 0) {
    // Driver without helper, for example 12 and 0. Writing the field does not run its exit, so the
    // handler is called to fill the name and refuse an inactive employee.
    r.fieldByName("CODIGO_MOTORISTA").setAsFloat(motorista);
    edtMotoristaExit();
    r.fieldByName("CODIGO_ENTREGADOR").clear();
    edtEntregadorExit();
    r.fieldByName("ENTREGADOR_NOME").clear();
  } else {
    r.fieldByName("CODIGO_MOTORISTA").setAsFloat(motorista);
    // A refused driver ends the whole action here, so the helper's code is not written; the
    // vehicle's description and plate and the driver's code already are.
    edtMotoristaExit();
    r.fieldByName("CODIGO_ENTREGADOR").setAsFloat(entregador);
    edtEntregadorExit();
  }
}

// Shared exit of the driver and the two helpers: `codigo` is the field checked, `nome` the field
// that receives the name, and `mensagem` the text handed to the check for an inactive employee.
void TF_Romaneio_Detalhe::funcionarioExit(const char* codigo, const char* nome, const QString& mensagem) {
  db::Dataset& r = R();
  // The enum tells a refusal which field it concerns; any code field other than the first two is
  // treated as the second helper.
  const CampoRomaneio campo = QLatin1String(codigo) == QLatin1String("CODIGO_MOTORISTA") ? CampoRomaneio::Motorista
                              : QLatin1String(codigo) == QLatin1String("CODIGO_ENTREGADOR")
                                  ? CampoRomaneio::Entregador
                                  : CampoRomaneio::Entregador2;
  db::Value nomeLido;
  const auto recusa = VerificaFuncionario(r.fieldByName(codigo).value(), mensagem, campo, nomeLido);
  // The name is written before the refusal is applied, because aplicaRecusa does not return; the
  // row then shows whose code was refused.
  r.fieldByName(nome).setValue(nomeLido);
  if (recusa) aplicaRecusa(*recusa, false);
}

void TF_Romaneio_Detalhe::edtMotoristaExit() {
  funcionarioExit("CODIGO_MOTORISTA", "MOTORISTA_NOME",
                  QStringLiteral("Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
}

void TF_Romaneio_Detalhe::edtEntregadorExit() {
  funcionarioExit("CODIGO_ENTREGADOR", "ENTREGADOR_NOME",
                  QStringLiteral("Atenção! Esse Entregador encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
}

void TF_Romaneio_Detalhe::edtEntregador2Exit() {
  funcionarioExit("CODIGO_ENTREGADOR2", "ENTREGADOR_NOME2",
                  QStringLiteral("Atenção! Esse Entregador encontra-se inativado no Sistema. Verificar o Cadastro de Entidades! "));
}

void TF_Romaneio_Detalhe::edtRegiaoVendaExit() {
  db::Dataset& r = R();
  // A null region is passed on as well, so the name is rewritten on each exit and does not depend
  // on the previous one.
  r.fieldByName("NOME_REGIAO").setValue(NomeRegiaoVenda(r.fieldByName("SEQUENCIAL_REGIAO_VENDA").value()));
}

void TF_Romaneio_Detalhe::edtSetorEntregaExit() {
  db::Dataset& r = R();
  if (r.fieldByName("CODIGO_SETOR_ENTREGA").isNull()) return;
  // The user enters the sector's code, while the row also keeps its id; id and description come
  // from the same read so that they agree.
  const DadosSetorEntrega setor = LeSetorEntrega(qs(r.fieldByName("CODIGO_SETOR_ENTREGA").asString()));
  r.fieldByName("ID_SETOR_ENTREGA").setValue(setor.id);
  r.fieldByName("DESCRICAO_SETOR_ENTREGA").setValue(setor.descricao);
}

QString TF_Romaneio_Detalhe::SqlRomaneioMestre() { return QString::fromUtf8(kSqlCandidatosMestre); }

// The day against which master manifests are checked and searched: the date on screen, or the
// server's date when that is blank, so the workstation's clock plays no part. The time of day is
// dropped in both cases.
db::DateTime TF_Romaneio_Detalhe::diaReferencia() const {
  const ui::DbDateTimeEdit* data = ui_->edtData;
  if (data->isBlank()) return common::RetornaDataHoraServidor().date();
  const QDate d = data->date();
  return db::DateTime::fromDate(d.year(), d.month(), d.day());
}

void TF_Romaneio_Detalhe::edtRomaneioMestreExit() {
  db::Dataset& r = R();
  if (r.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").isNull()) return;
  const double mestre = r.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").asFloat();
  if (auto recusa = VerificaRomaneioMestre(empresa(), diaReferencia(), mestre)) {
    // Cleared before the refusal, which does not return, so a refused master does not stay in the
    // row. The focus goes back to the field.
    r.fieldByName("SEQUENCIAL_ROMANEIO_MESTRE").clear();
    aplicaRecusa(*recusa);
  }
  db::withQuery([&](db::Query& q) {
    q.sql() = kSqlDescricaoMestre;
    q.paramByName("MESTRE").setAsFloat(mestre);
    q.open();
    r.fieldByName("DESCRICAO_ROMANEIO_MESTRE")
        .setAsString(DescricaoRomaneioMestre(qs(q.fieldByName("PLACA_VEICULO").asString()),
                                             qs(q.fieldByName("NOME").asString()))
                         .toStdString());
  });
  // Decided again only once a master has been accepted; a null or refused one leaves before this
  // point.
  DecideMonitoramento();
}

void TF_Romaneio_Detalhe::edtPesagemExit() {
  db::Dataset& r = R();
  if (r.fieldByName("ID_PESAGEM").isNull()) {
    // Without a weighing nothing supplies the plate, so plate and state are open for typing again.
    ui_->edtPlaca->setEnabled(true);
    ui_->cbUF->setEnabled(true);
    return;
  }
  DadosPesagem p;
  if (auto recusa = VerificaPesagemInformada(r.fieldByName("ID_PESAGEM").value(), p)) {
    // Plate and state are cleared along with a refused weighing, and all three before
    // aplicaRecusa, which does not return.
    for (const char* c : {"ID_PESAGEM", "PLACA_VEICULO", "UF_PLACA"}) r.fieldByName(c).clear();
    aplicaRecusa(*recusa);
  }
  // The check can pass without having found a weighing; the row and the controls then stay as they
  // were.
  if (!p.existe) return;
  r.fieldByName("UF_PLACA").setValue(p.uf);
  // A weighing without a plate keeps the manifest's own, whereas the state is always replaced by
  // the weighing's, even when that is null.
  if (!p.placa.isNull()) r.fieldByName("PLACA_VEICULO").setValue(p.placa);
  // Whatever now holds a value is locked and whatever is blank stays open: a weighing with a plate
  // but no state disables the plate and leaves the state to be chosen.
  ui_->edtPlaca->setEnabled(r.fieldByName("PLACA_VEICULO").isNull());
  ui_->cbUF->setEnabled(vazio(r.fieldByName("UF_PLACA")));
}

void TF_Romaneio_Detalhe::edtPedidoCTeExit() {
  db::Dataset& r = R();
  if (r.fieldByName("ID_CTE_PEDIDO").isNull()) return;
  // The search lists only the carrier's own orders, but a typed number has not passed through it,
  // so the order is checked here together with the row's carrier.
  if (auto recusa = VerificaPedidoCTeCampo(r.fieldByName("ID_CTE_PEDIDO").asFloat(),
                                           r.fieldByName("SEQUENCIAL_TRANSPORTADORA").asFloat()))
    aplicaRecusa(*recusa);
}

void TF_Romaneio_Detalhe::cbTipoTransporteExit() { AbrePeso(); }

void TF_Romaneio_Detalhe::edtArmazemExit() {
  db::Dataset& r = R();
  const DadosArmazem armazem = LeArmazem(r.fieldByName("ID_ARMAZEM_EXPORTACAO").value());
  r.fieldByName("NOME_ARMAZEM").setValue(armazem.nome);
  // Both file buttons are hidden for a warehouse marked as web and shown for the others.
  ui_->btnSalvarArquivo->setVisible(!armazem.web);
  ui_->btnEnviarArquivo->setVisible(!armazem.web);
}

void TF_Romaneio_Detalhe::edtHorarioExit(bool remessa) {
  db::Dataset& r = R();
  ui::DbEdit* e = remessa ? ui_->edtHorarioSaidaRemessa : ui_->edtHorarioSaida;
  // Applies only to a row in Edit state; one being inserted is left alone. The test is on the
  // control's text, which may hold no usable time although it is not empty.
  if (r.state() == db::DatasetState::Edit && HorarioSemValor(e->text()))
    r.fieldByName(remessa ? "HORARIO_SAIDA_REMESSA" : "HORARIO_SAIDA").clear();
}

// ------------------------------------------------------------------ searches

void TF_Romaneio_Detalhe::PesquisaCampoClick(const QString& campo) {
  // Each branch sets the search to open, the control to focus and the exit to run on the chosen
  // value. A new searchable field needs all three, and an unknown name returns without doing
  // anything.
  db::Dataset& r = R();
  PesquisaCampo p;
  p.campo = campo;
  using D = PesquisaCampo::Dialogo;
  QWidget* edit = nullptr;
  std::function<void()> saida;
  if (campo == QLatin1String("SEQUENCIAL_TRANSPORTADORA")) {
    p = {campo, D::Global, QString::fromUtf8(kSqlPesquisaTransportadora), 3, 1, {}};
    edit = ui_->DBEdit2;
    saida = [this] { DBEdit2Exit(); };
  } else if (campo == QLatin1String("CODIGO_VEICULO")) {
    p = {campo, D::Global5, QString::fromUtf8(kSqlPesquisaVeiculo), 2, 1, {}};
    edit = ui_->edtVeiculo;
    saida = [this] { edtVeiculoExit(); };
  } else if (campo == QLatin1String("CODIGO_MOTORISTA") || campo == QLatin1String("CODIGO_ENTREGADOR") ||
             campo == QLatin1String("CODIGO_ENTREGADOR2")) {
    p = {campo, D::Global, QString::fromUtf8(kSqlPesquisaFuncionario), 2, 1, {}};
    if (campo == QLatin1String("CODIGO_MOTORISTA")) {
      edit = ui_->edtMotorista;
      saida = [this] { edtMotoristaExit(); };
    } else if (campo == QLatin1String("CODIGO_ENTREGADOR")) {
      edit = ui_->edtEntregador;
      saida = [this] { edtEntregadorExit(); };
    } else {
      edit = ui_->edtEntregador2;
      saida = [this] { edtEntregador2Exit(); };
    }
  } else if (campo == QLatin1String("SEQUENCIAL_REGIAO_VENDA")) {
    p = {campo, D::Global, QString::fromUtf8(kSqlPesquisaRegiaoVenda), 1, 1, {}};
    edit = ui_->edtRegiaoVenda;
    saida = [this] { edtRegiaoVendaExit(); };
  } else if (campo == QLatin1String("CODIGO_SETOR_ENTREGA")) {
    p = {campo, D::Global, QString::fromUtf8(kSqlPesquisaSetorEntrega), 2, 1, {}};
    edit = ui_->edtSetorEntrega;
    saida = [this] { edtSetorEntregaExit(); };
  } else if (campo == QLatin1String("SEQUENCIAL_ROMANEIO_MESTRE")) {
    // Uses the same company and reference day as the check in edtRomaneioMestreExit, and passes
    // the manifest's own number so that it is not offered as its own master.
    p = {campo, D::Global5,
         QString::fromStdString(SqlPesquisaMestre()),
         1, 2,
         {{"CODIGO_EMPRESA", Value(empresa())},
          {"DATA_REFERENCIA", Value(diaReferencia())},
          {"SEQUENCIAL_ROMANEIO", Value(r.fieldByName("SEQUENCIAL_ROMANEIO").asFloat())}}};
    edit = ui_->edtRomaneioMestre;
    saida = [this] { edtRomaneioMestreExit(); };
  } else if (campo == QLatin1String("ID_PESAGEM")) {
    // A vehicle code of "0" counts as no vehicle, and the search then covers all the company's
    // weighings instead of one plate.
    const bool porVeiculo = !vazio(r.fieldByName("CODIGO_VEICULO")) && r.fieldByName("CODIGO_VEICULO").asString() != "0";
    QString sql = QString::fromUtf8(kSqlPesquisaPesagem);
    db::ParamValues params{{"CODIGO_EMPRESA", Value(empresa())}};
    if (porVeiculo) {
      // Each condition is added together with its parameter so that text and values stay matched.
      // A vehicle with a plate and a blank state gives one extra condition; the ordering has to be
      // appended after them.
      sql += QStringLiteral(" AND P.PLACA = :PLACA_VEICULO");
      params.push_back({"PLACA_VEICULO", Value(r.fieldByName("PLACA_VEICULO").asString())});
      if (!vazio(r.fieldByName("UF_PLACA"))) {
        sql += QStringLiteral(" AND P.UF_PLACA = :UF_PLACA");
        params.push_back({"UF_PLACA", Value(r.fieldByName("UF_PLACA").asString())});
      }
    }
    sql += QStringLiteral(" ORDER BY P.ID_PESAGEM DESC");
    p = {campo, D::Global5, sql, 3, 1, params};
    edit = ui_->edtPesagem;
    saida = [this] { edtPesagemExit(); };
  } else if (campo == QLatin1String("ID_CTE_PEDIDO")) {
    p = {campo, D::Global5,
         QString::fromUtf8(kSqlPesquisaPedidoCTe),
         1, 2,
         {{"SEQUENCIAL_TRANSPORTADORA", r.fieldByName("SEQUENCIAL_TRANSPORTADORA").value()},
          {"CODIGO_EMPRESA", Value(empresa())}}};
    edit = ui_->edtPedidoCTe;
    saida = [this] { edtPedidoCTeExit(); };
  } else if (campo == QLatin1String("ID_ARMAZEM_EXPORTACAO")) {
    p = {campo, D::Global5,
         QStringLiteral("SELECT A.NOME \"Nome\", A.ID_ARMAZEM_EXPORTACAO \"Código\" FROM VARNO_VEN.ARMAZEM_EXPORTACAO A"),
         2, 1, {}};
    edit = ui_->edtArmazem;
    saida = [this] { edtArmazemExit(); };
  } else {
    return;
  }
  foca(edit);
  // The search is a service the list supplies and may be absent; the row is then left untouched.
  if (!servicos_.pesquisa) {
    TelaIndisponivel();
    return;
  }
  const db::Value escolhido = servicos_.pesquisa(*this, p);
  // Null means that nothing was chosen. Except for the freight-document order, the field keeps its
  // former value.
  if (escolhido.isNull()) {
    // A cancelled freight-document search leaves the field empty.
    if (campo == QLatin1String("ID_CTE_PEDIDO")) r.fieldByName("ID_CTE_PEDIDO").clear();
    return;
  }
  // The row enters edit only once there is a value to write, so a cancelled search does not by
  // itself open an edit.
  if (!r.isEditing()) r.edit();
  r.fieldByName(campo.toStdString()).setValue(escolhido);
  // The exits read the row, not the control, so this must follow the assignment; a picked value
  // thus passes the same checks as a typed one.
  saida();
}

}  // namespace varno::manifests
