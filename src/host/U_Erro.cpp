#include "host/U_Erro.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <memory>

#include "host/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Query.h"
#include "platform/db/SqlTranslator.h"
#include "platform/ui/Abort.h"
#include "platform/ui/Prompts.h"

namespace varno::host {

TF_Erro* F_Erro = nullptr;

namespace {

const char* const kMarcaContabilizacao = "CTB_ONLINE";

const char* const kSqlMensagem = "select varno.pkg_erro.mensagem_erro(:1) mensagem from dual";

const char* const kSqlGravaInconsistencia =
    "BEGIN"
    "  VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"
    "END;";

const char* const kSqlZeraInconsistencia =
    "BEGIN"
    "  VARNO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"
    "  DELETE VARNO_FIS.INCONSISTENCIA_CONTABILIZACAO;"
    "END;";

// What the user reads when the program itself is at fault (a screen's binding, a control or
// a statement it cannot build): its text is the programmer's, kept as technical information.
const char* const kErroInterno =
    "Erro interno do programa: a operação não foi concluída. Use \"Copiar informações técnicas\" "
    "e envie o texto ao suporte.";

bool erroDoPrograma(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::logic_error&) {
    return true;
  } catch (const db::SqlTranslateError&) {
    return true;
  } catch (...) {
    return false;
  }
}

QString messageOf(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Erro desconhecido.");
  }
}

// The box has no border of its own: the background draws a frame and a title strip.
QPixmap fundo(QSize size) {
  QPixmap pm(size);
  pm.fill(Qt::white);
  QPainter p(&pm);
  p.fillRect(QRect(0, 0, size.width(), 28), QColor(0x3A, 0x6E, 0xA5));
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(QRect(0, 0, size.width() - 1, size.height() - 1));
  return pm;
}

}  // namespace

QString TextoInformacoesTecnicas(const QString& mensagemExibida, const QString& mensagemTecnica) {
  const QStringList linhas{QStringLiteral("****** Mensagem Exibida ******"), mensagemExibida, QString(),
                           QStringLiteral("****** Mensagem Técnica ******"), mensagemTecnica};
  return linhas.join(QLatin1Char('\n'));
}

TF_Erro::TF_Erro(QWidget* parent) : ui::Form(parent) {
  setObjectName("F_Erro");
  setWindowTitle(QStringLiteral("Mensagem"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFixedSize(479, 208);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);

  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setGeometry(0, 0, 479, 208);
  Image1->setPixmap(fundo(QSize(479, 208)));

  Image2 = new QLabel(this);
  Image2->setObjectName("Image2");
  Image2->setGeometry(24, 48, 64, 64);
  Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));

  Memo1 = new QPlainTextEdit(this);
  Memo1->setObjectName("Memo1");
  Memo1->setGeometry(150, 44, 305, 90);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

  SpeedButton1 = new QToolButton(this);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setText(QStringLiteral("&OK"));
  SpeedButton1->setCursor(Qt::PointingHandCursor);
  SpeedButton1->setAutoRaise(true);
  SpeedButton1->setGeometry(380, 162, 75, 26);

  PopupMenu1 = new QMenu(this);
  PopupMenu1->setObjectName("PopupMenu1");
  Copiarinformaestcnicas1 = PopupMenu1->addAction(QStringLiteral("Copiar informações técnicas"));
  Copiarinformaestcnicas1->setObjectName("Copiarinformaestcnicas1");
  Fechar1 = PopupMenu1->addAction(QStringLiteral("Fechar"));
  Fechar1->setObjectName("Fechar1");
  Fechar1->setShortcut(QKeySequence(Qt::Key_Return));
  Fechar1->setShortcutContext(Qt::WindowShortcut);
  // The pop-up's shortcut works while the box is up, as the menu's owner has the focus.
  addAction(Fechar1);

  ui::connectGuarded(SpeedButton1, &QToolButton::clicked, this, [this](bool) { SpeedButton1Click(); });
  ui::connectGuarded(Fechar1, &QAction::triggered, this, [this](bool) { SpeedButton1Click(); });
  ui::connectGuarded(Copiarinformaestcnicas1, &QAction::triggered, this,
                     [this](bool) { Copiarinformaestcnicas1Click(); });
  ui::connectGuarded(Memo1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
    ui::PromptScope scope;
    PopupMenu1->exec(Memo1->mapToGlobal(pos));
  });

  // Enter that a control kept from the shortcut still closes the box.
  onKeyDown = [this](QWidget*, QKeyEvent* e, bool& handled) {
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
        (e->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
      Fechar1->trigger();
      handled = true;
    }
  };
  onShow = [this] {
    if (QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    Memo1->setFocus();
  };
}

void TF_Erro::SpeedButton1Click() { setModalResult(ui::mrOk); }

void TF_Erro::Copiarinformaestcnicas1Click() {
  QGuiApplication::clipboard()->setText(TextoInformacoesTecnicas(Memo1->toPlainText(), sMensagemTecnica));
}

void TF_Erro::Translate(std::exception_ptr error) {
  if (!error) return;
  try {
    std::rethrow_exception(error);
  } catch (const ui::Abort&) {
    return;
  } catch (...) {
  }
  const QString message = messageOf(error);
  try {
    if (erroDoPrograma(error))
      mostraTexto(QString::fromUtf8(kErroInterno), message);
    else
      translateRaw(message);
  } catch (const ui::Abort&) {
  } catch (...) {
    // What the host did with an error of its exception handler: a plain box with its text.
    ui::prompts().message(ui::MsgKind::Error, messageOf(std::current_exception()), ui::MsgButtons::Ok);
  }
}

void TF_Erro::translateRaw(const QString& message) {
  if (message.contains(QLatin1String(kMarcaContabilizacao), Qt::CaseSensitive))
    contabilizacaoOnline(message);
  else
    mostraMensagem(message);
}

void TF_Erro::mostraMensagem(const QString& message) {
  QString texto;
  {
    db::Query q;
    q.sql() = kSqlMensagem;
    q.paramByName("1").setAsString(message.toStdString());
    q.open();
    texto = QString::fromStdString(q.fieldByName("mensagem").asString());
  }
  mostraTexto(texto, message);
}

void TF_Erro::mostraTexto(const QString& texto, const QString& message) {
  sMensagemTecnica = message;
  Memo1->setPlainText(texto);
  if (isShowingModal()) {
    // An error raised while the box is up (by whatever runs behind it) cannot reuse it.
    ui::prompts().message(ui::MsgKind::Error, texto, ui::MsgButtons::Ok, windowTitle());
    return;
  }
  showModal();
}

void TF_Erro::contabilizacaoOnline(const QString& message) {
  db::exec(kSqlGravaInconsistencia);
  bool listou = false;
  std::exception_ptr falha;
  std::unique_ptr<TF_ProcessarContabilizacaoInconsistencia> lista;
  try {
    lista = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
    F_ProcessarContabilizacaoInconsistencia = lista.get();
    db::Query& q = lista->Q_Inconsistencia;
    q.close();
    q.open();
    if (!q.isEmpty()) {
      listou = true;
      lista->showModal();
    }
  } catch (...) {
    falha = std::current_exception();
  }
  if (F_ProcessarContabilizacaoInconsistencia == lista.get()) F_ProcessarContabilizacaoInconsistencia = nullptr;
  lista.reset();
  try {
    db::exec(kSqlZeraInconsistencia);
  } catch (...) {
    // The listing's own failure says more than the clean-up's.
    if (!falha) throw;
  }
  if (falha) std::rethrow_exception(falha);
  // Nothing to list (on this server the rows noted by the failing statement went
  // with its rollback): the action still failed, so the user is told.
  if (!listou) mostraMensagem(message);
}

}  // namespace varno::host
