// The body of the EEA query's answer.
#include <string_view>

#include "engine/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "sdk/consent/SdkGDPRConsentDialog.h"

// Calls the static body parser directly, so neither a dialog object nor an engine is needed; the
// answer itself is dropped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)SdkGDPRConsentDialog::AnswerFromBody(
        std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
