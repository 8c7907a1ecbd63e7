#pragma once
// The manifest editor's controls, for the editor's own units only: its six Designer forms and
// the pages it makes around them.
#include <QTabWidget>
#include <QWidget>

#include "manifests/U_Romaneio_Detalhe.h"
#include "ui_U_Romaneio_Detalhe_Cabecalho.h"
#include "ui_U_Romaneio_Detalhe_Carga.h"
#include "ui_U_Romaneio_Detalhe_Certificado.h"
#include "ui_U_Romaneio_Detalhe_Expedicao.h"
#include "ui_U_Romaneio_Detalhe_Transbordo.h"
#include "ui_U_Romaneio_Detalhe_Transporte.h"

namespace varno::manifests {

// Object names are the original's. Default-named ones: DBEdit2 is the carrier's code, DBEdit9
// the seal number, DBCheckBox1 "Exportação", DBCheckBox2 the release box, DBMemo1 the notes and
// DBMemo2 the invoices' notes, DBText8 the sales region's name.
struct TF_Romaneio_Detalhe::Componentes : Ui::RomaneioDetalheCabecalho,
                                          Ui::RomaneioDetalheTransporte,
                                          Ui::RomaneioDetalheExpedicao,
                                          Ui::RomaneioDetalheTransbordo,
                                          Ui::RomaneioDetalheCarga,
                                          Ui::RomaneioDetalheCertificado {
  QTabWidget* PageControl1 = nullptr;
  QWidget* TabGeral = nullptr;
  QWidget* TabTransbordo = nullptr;
  QWidget* TabCarga = nullptr;
  QWidget* TabCertificado = nullptr;
  QWidget* TabMonitoramento = nullptr;
  QWidget* TabSafeTrace = nullptr;
};

}  // namespace varno::manifests
