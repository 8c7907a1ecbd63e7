#pragma once
// Rules the assembly screens share (the assembly screen, the loading-order editor and the
// transshipment order mover): routing state of a manifest, the right to change a routed
// load, renumbering after a removal and the loading-order reorganization.
#include <QString>
#include <optional>
#include <vector>

#include "platform/db/DateTime.h"

namespace varno::manifests {

// Routing-integration state of a manifest (POSSUI_ROTEIRIZACAO, DESCRICAO_ROTEIRIZACAO,
// ROTEIRIZADOR of Q_VerificaRoteirizacao).
struct Roteirizacao {
  bool possui = false;
  QString descricao;     // empty unless some order is integrated
  QString roteirizador;  // the router's name from the company's export layout
};
Roteirizacao VerificaRoteirizacao(double romaneio, double empresa);

// Locks the manifest row until the caller's transaction ends.
void TravaRomaneio(double romaneio);

// Names of the export layouts (LAYOUT_EXPORTACAO_DADOS 1, 2, 3; others empty).
Roteirizacao DescricaoRoteirizador(double layout);

// The session user may change a load that a router already took (a missing employee row
// counts as no).
bool UsuarioAlteraRomaneioIntegrado();

// A load may be changed unless it is routed and the user lacks the right.
bool PermiteAlterarCarga(const Roteirizacao& r, bool usuarioPodeAlterarIntegrado);
QString MensagemCargaIntegrada(const Roteirizacao& r);

// Loading positions are whole numbers wherever they are shown.
inline constexpr const char* kFormatoPosicao = "0";
// A position typed in the loading-order editor: empty or a whole number from 0 up; otherwise
// the refusal.
std::optional<QString> RecusaPosicao(const QString& texto);

// First position the remaining orders take after removing orders whose smallest position was
// m: removing position 1 (or 0, or an unknown one) numbers from 1, others from m.
int InicioRenumeracao(std::optional<int> menorRemovida);

// Renumbers the orders still to load of the manifest from the smallest removed position on,
// while the manifest row is locked.
void RenumeraOrdemCarregamento(double romaneio, std::optional<int> menorRemovida);

// After order `pedido` took position p: every other order still to load of the manifest at p or
// above moves up, numbered p+1, p+2... in their order (joins the caller's transaction).
void ReorganizaOrdemCarregamento(double romaneio, double pedido, double posicao);

// For "FRIG" companies: the first non-zero position held twice, walking the positions in
// list order; empty when none repeats.
std::optional<double> PosicaoRepetida(const std::vector<double>& posicoes);
QString MensagemPosicaoRepetida(double posicao);

}  // namespace varno::manifests
