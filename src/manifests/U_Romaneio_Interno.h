#pragma once
// The manifest list's controls, for the list's own units only: its five Designer forms and the
// tool buttons and pages it makes around them.
#include <QTabWidget>
#include <QToolButton>
#include <QWidget>

#include "manifests/U_Romaneio.h"
#include "ui_U_Romaneio_AcoesPlanejamento.h"
#include "ui_U_Romaneio_Empresa.h"
#include "ui_U_Romaneio_Planejados.h"
#include "ui_U_Romaneio_Romaneios.h"
#include "ui_U_Romaneio_SetoresPedidos.h"

namespace varno::manifests {

// Object names are the original's. Default-named ones: NumEdit1 is the manifest number filter,
// OstrelDateTimeEdit1 and 2 the list's period, cxPageControl1 the planning's inner tabs.
struct TF_Romaneio::Componentes : Ui::RomaneioEmpresa,
                                  Ui::RomaneioRomaneios,
                                  Ui::RomaneioPlanejados,
                                  Ui::RomaneioAcoesPlanejamento,
                                  Ui::RomaneioSetoresPedidos {
  QToolButton* B_Localiza = nullptr;
  QToolButton* B_Legenda = nullptr;
  QTabWidget* PageControl1 = nullptr;
  QWidget* tabRomaneios = nullptr;
  QWidget* tabPlanejamentoDia = nullptr;
};

}  // namespace varno::manifests
