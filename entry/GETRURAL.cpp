#include "entry/GETRURAL.h"

#include "common/dialogs.h"
#include "runtime/codepage/cp860.h"

namespace zep {

// Until the pages join the loop, the declaration goes straight to the end
// question; "Nao" asks again after the page-left services have run.
EndChoice GETRURAL(Context& ctx, compute::Declaration& decl, PageLoopServices& services) {
  (void)decl;
  for (;;) {
    if (services.page_left) services.page_left();
    switch (AVISOSN(ctx, runtime::codepage::cp860(" Termina  a  Declaração ?"), DialogKind::kYesNoIgnore)) {
      case 'S':
        return EndChoice::kSave;
      case 'I':
        return EndChoice::kIgnore;
      default:
        break;
    }
  }
}

}  // namespace zep
