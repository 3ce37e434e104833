#include "platform/DeckLinkApi.h"

#include "foundation/Log.h"

#include <mutex>

namespace kestrin::decklink {
namespace {

// The card vendor's runtime is a C++ object model whose layout only its own
// headers give; none is bound, so no card is ever listed.
class UnavailableDeckLinkApi : public DeckLinkApi {
public:
    std::shared_ptr<Browser> makeBrowser(int) override {
        static std::once_flag reported;
        std::call_once(reported, [] { Log::systemInfo("DeckLink capture not available: no card runtime is bound"); });
        return nullptr;
    }
};

} // namespace

std::shared_ptr<DeckLinkApi> DeckLinkApi::platform() { return std::make_shared<UnavailableDeckLinkApi>(); }

} // namespace kestrin::decklink
