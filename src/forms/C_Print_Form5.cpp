/*
 * Runs previews, prints and exports for report forms. A click on the preview or print button
 * passes through one shared guard, which calls the handler the derived form has stored, and that
 * handler can call Preview. The exports wrap a dataset in a row source, write it under a wait
 * cursor and then tell the user the result. Forms opened here are published in a global pointer
 * while they run and released by a local guard object, also when an exception leaves the method.
 */
#include "forms/C_Print_Form5.h"

#include <QCoreApplication>
#include <QDate>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <optional>
#include <stdexcept>

#include "forms/DatasetRowSource.h"
#include "forms/FormParts.h"
#include "forms/U_Preview.h"
#include "forms/U_RelatorioExportar.h"
#include "platform/db/Dataset.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/i18n/Language.h"
#include "platform/report/XlsxWriter.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/WaitCursor.h"

namespace varno::forms {

TF_Print_Form5* F_Print_Form5 = nullptr;

namespace {

const QString kSobrescrever =
    QStringLiteral("O Arquivo informado já existe. \nDeseja sobrescrever o arquivo existente?");
const QString kExportado = QStringLiteral("Relatório exportado com sucesso");

// A new path needs no question; for an existing file only an explicit Yes lets the export go on,
// so closing the prompt counts as No.
bool confirmaSobrescrever(const QString& caminho) {
  if (!QFileInfo::exists(caminho)) return true;
  return ui::prompts().message(ui::MsgKind::Warning, kSobrescrever, ui::MsgButtons::YesNo) == ui::mrYes;
}

// Writes the sheet as .xls (office converter) or .xlsx by the file's suffix.
report::ExportResult gravaPlanilha(const QString& caminho, const QString& aba, const report::RowSource& linhas) {
  // The sheet holds only a pointer to the rows, so the caller's row source must live until the
  // writer returns.
  const QList<report::SheetData> abas{{aba, &linhas}};
  // The whole suffix is compared, ignoring case: "Dados.XLS" goes to writeXls, while "dados.xlsx"
  // or a name without a suffix goes to writeXlsx.
  if (caminho.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive)) return report::writeXls(caminho, abas);
  return report::writeXlsx(caminho, abas);
}

// Rows typed by how their texts read: a column is numeric when every value
// reads as a number, a date when every value reads as a date, text otherwise.
class LinhasPorTexto : public report::RowSource {
 public:
  LinhasPorTexto(const db::Dataset& ds, int colunas) : ds_(ds) {
    // Zero or less means every field, and a larger request is cut to what exists: with 8 fields, 3
    // gives 3, 12 gives 8 and 0 gives 8.
    const int n = colunas <= 0 ? ds.fieldCount() : std::min(colunas, ds.fieldCount());
    for (int c = 0; c < n; ++c) {
      const db::Field& f = ds.field(c);
      campos_.push_back(&f);
      // Both guesses start true and a value can only clear them. With "10" then "abc", the second
      // row clears both and the scan of that column stops there.
      bool numero = true, data = true, algum = false;
      for (int r = 0; r < ds.recordCount() && (numero || data); ++r) {
        if (f.isNullAt(r)) continue;
        algum = true;
        const QString t = QString::fromStdString(f.asStringAt(r));
        bool ok = false;
        t.toDouble(&ok);
        numero = numero && ok;
        data = data && leData(t).has_value();
      }
      // A column of nulls never clears either guess, so algum is tested first and makes it text.
      // Number is tested before date.
      tipos_.push_back(!algum ? report::ColumnType::Text
                       : numero ? report::ColumnType::Number
                       : data   ? report::ColumnType::Date
                                : report::ColumnType::Text);
    }
  }
  int rowCount() const override { return ds_.recordCount(); }
  int columnCount() const override { return static_cast<int>(campos_.size()); }
  QString columnName(int c) const override { return QString::fromStdString(campos_[size_t(c)]->fieldName()); }
  QString columnTitle(int c) const override { return QString::fromStdString(campos_[size_t(c)]->displayLabel()); }
  report::ColumnType columnType(int c) const override { return tipos_[size_t(c)]; }
  QVariant value(int r, int c) const override {
    const db::Field& f = *campos_[size_t(c)];
    // A null becomes an invalid QVariant, so it stays distinct from zero or an empty text.
    if (f.isNullAt(r)) return {};
    const QString t = QString::fromStdString(f.asStringAt(r));
    switch (tipos_[size_t(c)]) {
      case report::ColumnType::Number:
        return t.toDouble();
      case report::ColumnType::Date:
        // The dereference relies on the constructor having read every non-null value of this
        // column as a date, so the rows must not change between construction and reading.
        return *leData(t);
      default:
        return t;
    }
  }
  QString text(int r, int c) const override { return QString::fromStdString(campos_[size_t(c)]->asStringAt(r)); }

 private:
  static std::optional<QDate> leData(const QString& t) {
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("dd/MM/yyyy"));
    if (d.isValid()) return d;
    return std::nullopt;
  }
  const db::Dataset& ds_;
  std::vector<const db::Field*> campos_;
  std::vector<report::ColumnType> tipos_;
};

}  // namespace

TF_Print_Form5::TF_Print_Form5(QWidget* parent) : ui::Form(parent) {
  setObjectName(QStringLiteral("F_Print_Form5"));
  setWindowTitle(QStringLiteral("Relatorio"));
  // Created before the tool-bar panel, because addToolBarPanel puts the panel into the layout it
  // finds on the form.
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(0);
  const parts::ToolBarPanel p = parts::addToolBarPanel(this, QSize(60, 30));
  Panel_ToolBar = p.panel;
  Panel_TopToolBar = p.topPanel;
  Bevel_Panel = p.bevel;
  ToolBar1 = p.toolBar;
  B_Visualiza = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                      QStringLiteral("Exibir o relatório em vídeo"));
  B_Imprime = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                    QStringLiteral("Imprimir o relatório"));
  B_Exportar = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"), QString());
  B_Envia = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Envia"), QStringLiteral("&Envia"),
                                  QStringLiteral("Enviar E-mail"));
  B_Sair = parts::addSpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                 QStringLiteral("Fechar a janela"));
  // The buttons are hidden through their tool-bar actions, since the bar controls the visibility
  // of the widgets it holds.
  for (QAction* a : ToolBar1->actions()) {
    QWidget* w = ToolBar1->widgetForAction(a);
    if (w == B_Exportar || w == B_Envia) a->setVisible(false);
  }
  siLang_F_Print_Form5 = new i18n::FormTranslation(QStringLiteral("siLang_F_Print_Form5"), this);

  ui::connectGuarded(B_Sair, &QToolButton::clicked, this, [this](bool) { B_SairClick(); });
  setKeyPreview(true);
  // Enter as in the record editors: next column in a grid, memos keep it, else next control.
  setEnterKey(EnterKey::NextControlExceptMemo);
  onShow = [this] { FormShow(); };
  // Kept as a replaceable function, so a form can open exported files in another way.
  abreArquivo = [](const QString& path) { return QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
  FormCreate();
}

TF_Print_Form5::~TF_Print_Form5() { runDestroy(); }

void TF_Print_Form5::FormCreate() {
  QCoreApplication::processEvents();
  BotaoClicado = false;
  // The lambdas read the stored handler at click time, so a derived form can assign or replace it
  // after this constructor has connected the buttons.
  ui::connectGuarded(B_Visualiza, &QToolButton::clicked, this, [this](bool) { guarda(EventoVisualizaFilho); });
  ui::connectGuarded(B_Imprime, &QToolButton::clicked, this, [this](bool) { guarda(EventoImprimeFilho); });
}

// Runs one handler at a time. The flag is shared by both buttons, so a print click during a
// running preview is dropped as well, not queued.
void TF_Print_Form5::guarda(const std::function<void()>& evento) {
  // pending exit handlers of the focused edit run first
  if (QWidget* w = focusWidget()) {
    setFocus();
    // If the form did not take the focus, the edit still holds it and has to give it up directly.
    if (focusWidget() == w) w->clearFocus();
  }
  if (BotaoClicado) return;
  BotaoClicado = true;
  // The destructor resets the flag on every way out, so a handler that throws does not leave both
  // buttons dead.
  struct Libera {
    bool& b;
    ~Libera() { b = false; }
  } libera{BotaoClicado};
  if (evento) evento();
}

// Blocks in Execute and then deletes the preview. F_Preview is cleared only if it still points to
// this form, so a newer preview's pointer is kept.
void TF_Print_Form5::Preview(QObject*, const report::Document& Report) {
  auto* preview = new TF_Preview(this);
  F_Preview = preview;
  struct Libera {
    TF_Preview* p;
    ~Libera() {
      if (F_Preview == p) F_Preview = nullptr;
      delete p;
    }
  } libera{preview};
  preview->Execute(Report);
}

// The prepared document is a temporary that lives until the inner call returns, which covers the
// whole time the preview is shown.
void TF_Print_Form5::Preview(QObject* Sender, const report::Report& Report) { Preview(Sender, Report.prepare()); }

// Writes without asking about an existing file. A closed dataset, an exception and a failed result
// all end in the same error message, and the user is offered to open the sheet only after success.
void TF_Print_Form5::exportar_excel2(db::Dataset& Q_Registro, const QString& caminho) {
  bool gravado = false;
  try {
    if (!Q_Registro.active()) throw std::runtime_error("dataset fechado");
    QList<DatasetRowSource::Column> colunas;
    // Naming every field brings in the invisible ones too, which the row source would skip if
    // built from the dataset alone. The empty title selects the display label.
    for (const db::Field* f : Q_Registro.fields()) colunas.append({QString::fromStdString(f->fieldName()), {}});
    DatasetRowSource linhas(Q_Registro, colunas);
    report::ExportResult r;
    {
      // The inner block ends the wait cursor before any message appears.
      ui::WaitCursor ampulheta;
      r = gravaPlanilha(caminho, QStringLiteral("Relatório"), linhas);
    }
    gravado = r.ok();
  } catch (const ui::Abort&) {
    throw;
  } catch (const std::exception&) {
    gravado = false;
  }
  if (!gravado) {
    ui::prompts().information(QStringLiteral(
        "Erro ao Gerar Arquivo! Por favor verifique se esta instalado o programa: Office ou OpenOffice."));
    return;
  }
  const int resposta =
      ui::prompts().message(ui::MsgKind::Confirmation,
                            QStringLiteral("Exportação concluída! \nDeseja visualizar a planilha?"),
                            ui::MsgButtons::YesNo, QStringLiteral(".:: Processo Concluído ::."));
  if (resposta != ui::mrYes) return;
  // An empty abreArquivo counts as a failure to open. The path is made absolute because a local
  // file URL needs a full path.
  if (!abreArquivo || !abreArquivo(QFileInfo(caminho).absoluteFilePath()))
    ui::prompts().message(ui::MsgKind::Warning,
                          QStringLiteral("Não foi possível iniciar o Microsoft Excel ou o OpenOffice.\n"
                                         "Verifique se algum destes softwares estão instalado!"),
                          ui::MsgButtons::Ok, QStringLiteral(".:: Advertência ::."));
}

void TF_Print_Form5::exportar_excel(db::Dataset& Q_Registro, const QString& caminho, int NumeroTotalColunas) {
  if (!confirmaSobrescrever(caminho)) return;
  report::ExportResult r;
  {
    ui::WaitCursor ampulheta;
    LinhasPorTexto linhas(Q_Registro, NumeroTotalColunas);
    r = gravaPlanilha(caminho, QStringLiteral("Planilha1"), linhas);
  }
  // Here a failed write reaches the caller as an exception with the writer's message, unlike in
  // exportar_excel2, which reports it itself.
  if (!r.ok()) throw std::runtime_error(r.message.toStdString());
  ui::prompts().information(kExportado);
}

void TF_Print_Form5::exportar_pdf(const report::Report& ppRelatorio, const QString& caminho) {
  if (!confirmaSobrescrever(caminho)) return;
  {
    ui::WaitCursor ampulheta;
    ppRelatorio.prepare().writePdf(caminho);
  }
  ui::prompts().information(kExportado);
}

// The dialog gets its rows, report and column limit before it is shown, and it is deleted when
// showModal returns or throws. The caller keeps ownership of both pointers.
void TF_Print_Form5::exportar_relatorio(db::Dataset* Q_Registro, report::Report* ppRelatorio, int NumeroTotalColunas) {
  auto* f = new TF_RelatorioExportar();
  F_RelatorioExportar = f;
  struct Libera {
    TF_RelatorioExportar* f;
    ~Libera() {
      if (F_RelatorioExportar == f) F_RelatorioExportar = nullptr;
      delete f;
    }
  } libera{f};
  f->Q_Registro = Q_Registro;
  f->ppRelatorio = ppRelatorio;
  f->NumeroTotalColunas = NumeroTotalColunas;
  f->showModal();
}

void TF_Print_Form5::B_ConfiguraClick() {
  QPrinter printer;
  QPrintDialog dialog(&printer, this);
  dialog.setObjectName(QStringLiteral("PrintDialog1"));
  dialog.exec();
}

void TF_Print_Form5::B_SairClick() { close(); }

}  // namespace varno::forms
