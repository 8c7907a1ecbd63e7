#pragma once
// Tax-registry check of the customers of a loading manifest before it is released:
// one line per order and customer with the registry situation and whether the customer
// is blocked; the outcome goes to the orders, the customer's occurrences and, for
// customers found inactive, the customer's blocking history.
#include <QColor>
#include <QString>
#include <utility>
#include <vector>

#include "platform/ui/Form.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QWidget;

namespace varno::lookup {

class TF_SEFAZ;

class TF_ExpedicaoNovoConsultaClienteSefaz : public ui::Form {
  Q_OBJECT
 public:
  explicit TF_ExpedicaoNovoConsultaClienteSefaz(QWidget* parent = nullptr);
  ~TF_ExpedicaoNovoConsultaClienteSefaz() override;

  bool bloqueado = false;
  double romaneioConsulta = 0;
  double qtdeNaoConsultado = 0;
  QString sMsg;

  void gerenciaConsultaClienteSefaz(double romaneio);
  void executaConsultaSefaz();
  // Supervisor consent to release orders whose customers could not be checked; a user
  // without the right gets a warning and a silent abort.
  bool validarPedidosSemConsulta();

  void FormActivate();
  void FormShow();
  void B_SairClick();

  // The result table as written: one entry per line, with its colour.
  const std::vector<std::pair<QString, QColor>>& linhasResultado() const { return linhas_; }

  QWidget* pnlTop;
  QLabel* lblConsultandoRomaneio;
  QProgressBar* barraProgressoConsulta;
  QWidget* pnlCenter;
  QTextEdit* redtResultado;
  QPushButton* B_Sair;

 private:
  bool RomaneioExigeConsulta(double romaneio);
  void ConsultaClientesRomaneio(double romaneio);
  void LimpaResultado();
  void AdicionaLinhaResultado(const QString& texto, const QColor& cor);
  QString UltimoTipoBloqueioCliente(double cliente);
  void GravaOcorrenciaCliente(const QString& cnpj, const QString& historico, const QString& tipo,
                              const QString& resposta, double cliente);
  void GravaHistoricoBloqueio(double cliente);
  void AtualizaSituacaoSefazPedido(const QString& situacao, int tipo, double pedido);
  void acrescentaBloqueado(double cliente);

  std::vector<std::pair<QString, QColor>> linhas_;
};

extern TF_ExpedicaoNovoConsultaClienteSefaz* F_ExpedicaoNovoConsultaClienteSefaz;

}  // namespace varno::lookup
