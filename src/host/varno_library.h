/* The library's exported entry points, as the host program calls them.
 *
 * The host loads the library by its absolute path (dlopen), looks the five
 * functions up by name and calls them on its user-interface thread, after its
 * QApplication exists. DBSync must come first; LibExit last, before unloading. */
#ifndef VARNO_LIBRARY_H
#define VARNO_LIBRARY_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VARNO_EXPORT __attribute__((visibility("default")))

/* The host's open database session (a libpq PGconn*). */
typedef struct pg_conn VarnoHostConnection;

/* Hands the host's session over. The first and third arguments are not used. */
VARNO_EXPORT void DBSync(void* first, VarnoHostConnection* handle, void* third);

/* Opens the manifest list; modal when the flag is not zero. The first argument is not used. */
VARNO_EXPORT void executa_romaneio(void* first, unsigned char modal);

/* The host's freight-bill screen (VarnoFreightBillForm): declared by the freight bills,
 * which the library exports below. */
#include "freightbill/VarnoFreightBillForm.h"

/* Print the selected freight bills in the two customers' layouts. */
VARNO_EXPORT void ex_Impressao_Frete_CTRC_Pelvarin(VarnoFreightBillForm** form);
VARNO_EXPORT void ex_impressao_frete_ctrc_dunmere(VarnoFreightBillForm** form);

/* Frees the library's global objects. */
VARNO_EXPORT void LibExit(void);

#ifdef __cplusplus
}
#endif

#endif
