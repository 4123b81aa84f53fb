/*
 * Fills the more-games screen with the catalogue's other games in random order and opens the store
 * page of the one pressed. start() settles the order in appname, and from then on slot j stands
 * for appname[j] in the icons, the titles, getGames() and btnClick(), so the list must not be
 * reordered later. getGames() receives a text of ids and switches off the slots whose games it
 * names.
 */
#include "game/services/MoreManager.h"

#include <algorithm>
#include <charconv>

#include "engine/Canvas.h"
#include "engine/Controls.h"
#include "engine/Faces.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Platform.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/ground/Vars.h"
#include "game/services/AndroidBridge.h"
#include "game/services/DesktopAndroidBridge.h"
#include "game/services/MoreCatalogue.h"
#include "game/services/StoreLinks.h"

namespace {
constexpr eng::Color kGrey{0.4f, 0.4f, 0.4f, 1};
}

MoreManager::MoreManager() {
    for (const MoreCatalogue::Game& g : MoreCatalogue::kGames) apps.emplace_back(g.id);
}

const eng::MethodTable* MoreManager::methods() const {
    static const eng::MethodTable table{
        eng::method("getGames", &MoreManager::getGames),
        eng::method("btnClick", &MoreManager::btnClick),
        eng::method("more", &MoreManager::more),
        eng::method("next", &MoreManager::next),
    };
    return &table;
}

float MoreManager::panelScale(const eng::Controls& controls) {
    const float a = Vars::screenWidthFactor(controls.screenWidth(), controls.screenHeight());
    // Shrinks the panels only on clearly narrow screens: a factor of 0.8 is used as it is, while
    // 0.95 gives full size.
    return a < 0.9f ? a : 1;
}

float MoreManager::panelScale(const eng::Runtime& rt) {
    return panelScale(eng::controlsOf(rt));
}

void MoreManager::place() {
    const eng::Controls& controls = this->controls();
    const int W = controls.screenWidth(), H = controls.screenHeight();
    const float a = Vars::screenWidthFactor(W, H);
    // The size check prevents a division by zero. The result is half the shown width and height
    // from the centre, the top right corner; the halves are whole pixels, so 1081 gives 540.
    if (closeBtn && W > 0 && H > 0)
        closeBtn->position = {a * eng::kShownWidth / float(W) * float(W / 2),
                              eng::kCanvasHeight / float(H) * float(H / 2), 0};
    if (bg) bg->scale = {a, 1, 1};
    const float panel = panelScale(controls);
    if (gamePanel) gamePanel->scale = {panel, panel, 1};
    if (btnPanel) btnPanel->scale = {panel, panel, 1};
}

void MoreManager::onResize() {
    place();
}

void MoreManager::start() {
    place();

    // Works on a copy, so apps keeps the full catalogue, the running game included.
    appname = apps;
    std::erase(appname, std::string(MoreCatalogue::kRunningApp));
    const int count = int(appname.size());
    // Shuffles by as many random swaps as there are games, 18 here. A swap of a place with itself
    // does nothing, and an empty list never reaches range().
    for (int i = 0; i < count; ++i) {
        const int p = random().range(count), q = random().range(count);
        std::swap(appname[size_t(p)], appname[size_t(q)]);
    }

    // The layout never holds more slots than the catalogue can fill; any extra stays empty.
    for (size_t j = 0; j < imgs.size() && j < appname.size(); ++j) {
        if (imgs[j]) imgs[j]->spriteName = std::string(MoreCatalogue::shortName(appname[j]));
        if (j < titles.size() && titles[j]) titles[j]->text = MoreCatalogue::title(appname[j]);
        // The marker over a slot stays hidden until getGames() finds that slot's game.
        if (j < getimgs.size() && getimgs[j]) getimgs[j]->object().setActive(false);
    }

    if (platform().isAndroid()) {
        if (auto bridge = androidBridge(scene()))
            bridge->callStatic(DesktopAndroidBridge::kMorePlugin, "loadApps");
    } else {
        // Off Android there is no plug-in to ask; its desktop stand-in answers instead.
        desktopAndroidBridge(scene()).loadApps();
    }
}

void MoreManager::getGames(std::string aaa) {
    eng::log(aaa);
    for (size_t j = 0; j < imgs.size() && j < appname.size(); ++j) {
        if (aaa.find(appname[j]) == std::string::npos || !imgs[j]) continue;
        eng::Object& slot = imgs[j]->object();
        // Collider and button are both switched off, so the slot no longer takes presses, and
        // pressable() reads the collider to tell.
        if (auto* box = slot.get<eng::BoxCollider>()) box->enabled = false;
        if (auto* button = slot.get<eng::Button>()) {
            button->enabled = false;
            button->pressScale = false;
        }
        imgs[j]->color = kGrey;
        if (j < getimgs.size() && getimgs[j]) getimgs[j]->object().setActive(true);
        if (eng::Object* hot = slot.child("hot")) hot->setActive(false);
    }
}

// The slot number is what follows the first four characters of the object's name, counted from 1:
// an ending of "12" opens appname[11].
void MoreManager::btnClick(eng::Object* obj) {
    if (!obj || obj->name.size() <= 4) return;
    const std::string& name = obj->name;
    int n = 0;
    auto [end, ec] = std::from_chars(name.data() + 4, name.data() + name.size(), n);
    // The rest of the name must be a number and nothing more, within the list: "3x", "0" and, with
    // 18 games, "19" are logged and ignored.
    if (ec != std::errc() || end != name.data() + name.size() || n < 1 || size_t(n) > appname.size()) {
        eng::log("no game in slot " + name);
        return;
    }
    StoreLinks::open(platform(), StoreLinks::kDetailsPrefix + appname[size_t(n) - 1]);
}

void MoreManager::more() {
    StoreLinks::open(platform(), StoreLinks::kDeveloperPage);
}

void MoreManager::next() {
    scene().loadScreen(1);
}

bool MoreManager::grey(size_t j) const {
    // The colour itself is the record of a greyed slot. It is compared exactly, so getGames() and
    // this test must use the same constant.
    return j < imgs.size() && imgs[j] && imgs[j]->color == kGrey;
}

bool MoreManager::pressable(size_t j) const {
    if (j >= imgs.size() || !imgs[j]) return false;
    const auto* box = imgs[j]->object().get<eng::BoxCollider>();
    return box && box->enabled;
}
