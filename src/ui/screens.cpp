// The six screens. Sections: texts and the bar's motion; the working read;
// one drawing function per screen; the dispatch.

#include "ui/screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "common/product.h"
#include "common/text.h"
#include "ui/glyphs.h"
#include "ui/header.h"
#include "ui/palette.h"
#include "ui/rows.h"
#include "ui/text_fit.h"
#include "ui/widgets.h"

namespace vornel {

namespace {

using tk::Align2;
using tk::Color32;
using tk::FontFamily;
using tk::FontId;
using tk::Rect;
using tk::Vec2;

constexpr float BUTTON_HEIGHT = 34;
constexpr float BUTTON_GAP = 10;
// Nothing else bounds the height of the list in draw_done(): of five warnings the first three are
// painted and two left out.
constexpr std::size_t MAX_WARNINGS = 3;

FontId body(float size) { return {size, FontFamily::proportional()}; }
// The name has to match the family that build_font_definitions() registers as "heading".
FontId heading(float size) { return {size, FontFamily::named("heading")}; }

constexpr const char* DESKTOP_LABEL = "Créer un raccourci sur le bureau";
constexpr const char* ASSOCIATE_LABEL = "Ouvrir les fichiers .vornel avec Vornel";

// The state of one screen's drawing: the area, the geometry, the button
// cursor and the action recorded so far (a later recording replaces it).
struct ScreenDraw {
    InstallerApp& app;
    tk::Area& area;
    const FrameLayout& layout;
    const FrameInput& input;
    // Starts at right_margin and is lowered by gap(), so footer buttons are called from right to
    // left, the primary one first.
    float cursor;
    UiAction action = action::None{};

    tk::Painter& painter() { return area.painter(); }
    void record(UiAction a) { action = std::move(a); }

    // Drawing and the click test are one call, so a button has to be called in each frame that
    // shows it. primary() calls this before it looks at Enter: the other way round, || would skip
    // the call and the button would vanish for that frame.
    bool button(ButtonStyle style, std::string_view label) {
        return draw_button(area, cursor, layout.footer_centre, style, label, BUTTON_HEIGHT).clicked;
    }
    // The primary action answers its button and the Enter key alike.
    bool primary(ButtonStyle style, std::string_view label) { return button(style, label) || input.enter; }
    void gap() { cursor -= BUTTON_GAP; }

    void label(Vec2 at, std::string_view text) { painter().text(at, Align2::LEFT_TOP, text, body(12), TEXT_DIM); }
    void footer_text(std::string_view text) {
        painter().text({layout.x0, layout.footer_centre}, Align2::LEFT_CENTER, text, body(12), TEXT_FOOTER);
    }
    Rect folder_rect() const {
        return {{layout.x0, layout.y0 + 20}, {layout.x0 + layout.width, layout.y0 + 62}};
    }
    void option_checkboxes() {
        draw_checkbox(area, layout.x0, layout.y0 + 82, app.options.desktop, DESKTOP_LABEL);
        draw_checkbox(area, layout.x0, layout.y0 + 114, app.options.associate, ASSOCIATE_LABEL);
    }
};

// The switch has no default, so that a compiler can warn when an enumerator is added without a
// title; the last return only serves a value outside the cases.
const char* working_title(Operation op) {
    switch (op) {
    case Operation::Install: return "Installation en cours…";
    case Operation::Update: return "Mise à jour en cours…";
    case Operation::Uninstall: return "Désinstallation en cours…";
    }
    return "";
}

const char* failed_title(Operation op) {
    switch (op) {
    case Operation::Install: return "L'installation n'a pas abouti";
    case Operation::Update: return "La mise à jour n'a pas abouti";
    case Operation::Uninstall: return "La désinstallation n'a pas abouti";
    }
    return "";
}

// [SECTION] Screens -------------------------------------------------------------

void draw_install(ScreenDraw& d) {
    const FrameLayout& l = d.layout;
    draw_header(d.area, l.content, "Installer Vornel", APP_TAGLINE);
    d.label({l.x0, l.y0}, "Dossier d'installation");
    if (folder_row(d.area, d.folder_rect(), d.input.folder_text, true)) d.record(action::PickFolder{});
    d.option_checkboxes();
    d.footer_text(fill("Version {}  ·  {} Mo  ·  sans droits administrateur", {APP_VERSION, d.input.size_text}));
    // Comes after the folder row, so in a frame with both a click there and Enter, Start replaces
    // PickFolder.
    if (d.primary(ButtonStyle::Primary, "Installer")) d.record(action::Start{Operation::Install});
}

void draw_already_installed(ScreenDraw& d) {
    const FrameLayout& l = d.layout;
    const UpdateOffer offer = update_offer(d.app.installed_version);
    draw_header(d.area, l.content, "Vornel est déjà installé", offer.subtitle);
    d.label({l.x0, l.y0}, "Installé dans");
    (void)folder_row(d.area, d.folder_rect(), d.input.folder_text, false);  // no button, nothing to click
    d.option_checkboxes();
    // Reinstalling the same version runs as Operation::Update too; only the texts of the offer
    // differ.
    if (d.primary(ButtonStyle::Primary, offer.primary_label)) d.record(action::Start{Operation::Update});

    // The ghost button sits at the left edge: its own cursor starts one
    // button width to the right of x0.
    const char* uninstall = "Désinstaller";
    // Measured text plus 32 for padding: with x0 at 32 and a label 80 wide the cursor starts at
    // 144. It is a separate variable, so that d.cursor stays where the primary button left it.
    float ghost = l.x0 + d.area.ctx().layout_single_line(uninstall, heading(13), TEXT_MAIN).size().x + 32;
    if (draw_button(d.area, ghost, l.footer_centre, ButtonStyle::Ghost, uninstall, BUTTON_HEIGHT).clicked)
        d.record(action::GoTo{screen::ConfirmUninstall{}});
}

void draw_working(ScreenDraw& d, screen::Working& working) {
    const FrameLayout& l = d.layout;
    draw_header(d.area, l.content, working_title(working.op), "Ça ne prend que quelques secondes.");

    // Has to run before shown_fraction is read below, because it moves the bar. `working` is a
    // reference into app.screen, which keeps the new value for the next frame.
    const WorkingStep step = step_working(working, d.area.ctx().input().stable_dt);
    const float s = working.shown_fraction;
    const float top = l.panel.min.y;
    d.painter().text({l.x0, top + 140}, Align2::LEFT_BOTTOM, step.read.step_text, body(13), TEXT_DIM);
    d.painter().text({l.right_margin, top + 140}, Align2::RIGHT_BOTTOM, percent_text(s), heading(13), TEXT_MAIN);
    d.painter().rect({{l.x0, top + 152}, {l.right_margin, top + 158}}, 3, PROGRESS_TRACK);
    // The clamp keeps the fill inside the track: between 32 and 528 a fraction of 0.5 fills 248.
    const float filled = (l.right_margin - l.x0) * std::clamp(s, 0.0f, 1.0f);
    if (filled > 0.5f) d.painter().rect({{l.x0, top + 152}, {l.x0 + filled, top + 158}}, 3, WHITE);
    d.footer_text("Ne ferme pas cette fenêtre.");

    // The bar moves without input, and the result may arrive at any moment.
    d.area.ctx().request_repaint();
    // The change is only recorded. `working` lives inside app.screen, which std::visit is still
    // working on, so assigning a new screen here would destroy the object in use.
    if (step.complete) d.record(action::GoTo{finish_working(working, d.app.exit_report.get())});
}

void draw_done(ScreenDraw& d, const screen::Done& done) {
    const FrameLayout& l = d.layout;
    const bool uninstalled = done.op == Operation::Uninstall;
    if (uninstalled)
        draw_header(d.area, l.content, "Vornel a été désinstallé",
                    "Merci de l'avoir essayé ! Tes projets n'ont pas été touchés.");
    else
        draw_header(d.area, l.content, done.op == Operation::Update ? "Vornel est à jour" : "Vornel est installé",
                    done_subtitle(done.op, d.app.options));

    const float x0 = l.x0, y0 = l.y0;
    d.painter().rect({{x0, y0}, {x0 + l.width, y0 + 58}}, 8, BOX_FILL, {1, BOX_BORDER});
    d.painter().circle_filled({x0 + 28, y0 + 29}, 12, WHITE);
    check_glyph(d.painter(), {{x0 + 21.5f, y0 + 22.5f}, {x0 + 34.5f, y0 + 35.5f}}, TICK);
    d.painter().text({x0 + 52, y0 + 11}, Align2::LEFT_TOP,
                     uninstalled ? std::string("Tout est propre") : fill("Vornel {} installé dans", {APP_VERSION}),
                     heading(13), TEXT_MAIN);
    // With a limit of 64 a longer path keeps its first 21 and last 42 characters around the "…",
    // so the innermost folders stay readable.
    d.painter().text({x0 + 52, y0 + 30}, Align2::LEFT_TOP,
                     uninstalled ? std::string("Le dossier, les raccourcis et l'inscription dans Windows ont été retirés.")
                                 : shorten_middle(d.input.folder_text, 64),
                     body(12.5f), TEXT_DIM);

    float y = y0 + 74;
    const std::size_t shown = std::min(done.warnings.size(), MAX_WARNINGS);
    for (std::size_t i = 0; i < shown; ++i) {
        warning_glyph(d.painter(), {{x0, y + 1}, {x0 + 14, y + 15}}, WARNING);
        const tk::Galley text = d.area.ctx().layout_wrapped(done.warnings[i], body(12.5f), WARNING, 472);
        if (!text.empty()) d.painter().galley({x0 + 22, y}, text);
        // Advances by the measured height, so a warning of several rows pushes the next one down.
        // An empty text paints only its glyph.
        y += text.size().y + 8;
    }

    if (uninstalled) {
        if (d.primary(ButtonStyle::Primary, "Fermer")) d.record(action::Close{});
        return;
    }
    if (d.primary(ButtonStyle::Primary, "Lancer Vornel")) d.record(action::Launch{});
    d.gap();
    if (d.button(ButtonStyle::Secondary, "Fermer")) d.record(action::Close{});
}

void draw_failed(ScreenDraw& d, const screen::Failed& failed) {
    const FrameLayout& l = d.layout;
    draw_header(d.area, l.content, failed_title(failed.op),
                "Rien de grave : corrige le problème ci-dessous, puis réessaie.");

    const float x0 = l.x0, y0 = l.y0;
    // Laid out before the box is painted, since its height decides the box's; the box in turn has
    // to be painted first, or it would cover the message.
    const tk::Galley message = d.area.ctx().layout_wrapped(failed.message.text, body(13), TEXT_MAIN, 436);
    // 16 above and below the text, but at least 58: a text 20 high gives 52, raised to 58, and one
    // 60 high gives 92.
    const float h = std::max(message.size().y + 32, 58.0f);
    d.painter().rect({{x0, y0}, {x0 + l.width, y0 + h}}, 8, FAILURE_BOX_FILL, {1, FAILURE_BOX_BORDER});
    warning_glyph(d.painter(), {{x0 + 17, y0 + 16}, {x0 + 35, y0 + 34}}, FAILURE);
    if (!message.empty()) d.painter().galley({x0 + 48, y0 + 16}, message);

    if (d.primary(ButtonStyle::Primary, "Réessayer")) d.record(action::Start{failed.op});
    d.gap();
    if (d.button(ButtonStyle::Secondary, "Fermer")) d.record(action::Close{});
}

void draw_confirm_uninstall(ScreenDraw& d) {
    const FrameLayout& l = d.layout;
    draw_header(d.area, l.content, "Désinstaller Vornel", "Vornel va être retiré de ton ordinateur.");

    const float x0 = l.x0, y0 = l.y0;
    const Rect box{{x0, y0}, {x0 + l.width, y0 + 118}};
    d.painter().rect(box, 8, BOX_FILL, {1, BOX_BORDER});
    list_row(d.area, x0 + 16, box, y0 + 14, false, "Retirés",
             "L'application, ses raccourcis et son inscription dans Windows.");
    list_row(d.area, x0 + 16, box, y0 + 66, true, "Conservés",
             "Tes projets (Documents\\Vornel), tes jeux exportés et tes réglages.");
    folder_glyph(d.painter(), {{x0 + 2, y0 + 137}, {x0 + 16, y0 + 149}}, TEXT_FOOTER);
    d.painter().text({x0 + 24, y0 + 136}, Align2::LEFT_TOP, shorten_middle(d.input.folder_text, 70), body(12.5f),
                     TEXT_FOOTER);

    if (d.primary(ButtonStyle::Danger, "Désinstaller")) d.record(action::Start{Operation::Uninstall});
    d.gap();
    if (d.button(ButtonStyle::Secondary, "Annuler")) {
        // AlreadyInstalled is the screen whose ghost button leads here; in uninstall_mode
        // cancelling ends in Close instead of going there.
        if (d.app.uninstall_mode) d.record(action::Close{});
        else d.record(action::GoTo{screen::AlreadyInstalled{}});
    }
}

}  // namespace

// [SECTION] Texts and the bar ---------------------------------------------------

FrameLayout FrameLayout::from_panel(const Rect& panel) {
    // width is not set here and keeps its 496, which equals right_margin - x0 for a panel 560 wide
    // (528 - 32). For 560 by 380 at the origin, y0 is 116, footer_top 316 and footer_centre 348.
    FrameLayout l;
    l.panel = panel;
    l.content = {panel.min, {panel.max.x, panel.max.y - 64}};
    l.x0 = panel.min.x + 32;
    l.y0 = panel.min.y + 116;
    l.right_margin = panel.max.x - 32;
    l.footer_top = panel.max.y - 64;
    l.footer_centre = panel.max.y - 32;
    return l;
}

std::string size_text(std::uint64_t bytes) {
    char buffer[32];
    // Divides by 1024 * 1024: 1572864 bytes give "1.5", then "1,5". Even the largest 64-bit count
    // takes 16 characters, so the buffer holds it.
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(bytes) / 1048576.0);
    std::string text = buffer;
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

UpdateOffer update_offer(const std::optional<std::string>& installed_version) {
    if (!installed_version)
        return {fill("Mets-le à jour vers la version {}, ou désinstalle-le.", {APP_VERSION}), "Mettre à jour"};
    // Only equality counts, not which version is newer: one that differs in either direction gets
    // the update texts below.
    if (*installed_version == APP_VERSION)
        return {fill("La version {} est déjà là : réinstalle-la pour la réparer.", {*installed_version}),
                "Réinstaller"};
    return {fill("La version {} est installée. Mets-la à jour vers la {}, ou désinstalle-la.",
                 {*installed_version, APP_VERSION}),
            "Mettre à jour"};
}

std::string done_subtitle(Operation op, const InstallOptions& options) {
    if (op == Operation::Uninstall) return "Merci de l'avoir essayé ! Tes projets n'ont pas été touchés.";
    // Tested before desktop, so with shortcuts off the desktop option has no effect on the text.
    if (!options.shortcuts) return "Tu le retrouveras dans son dossier d'installation.";
    if (options.desktop) return "Tu le retrouveras dans le menu Démarrer et sur ton bureau.";
    return "Tu le retrouveras dans le menu Démarrer.";
}

float bar_target(bool finished, float fraction) {
    if (finished) return 1.0f;
    return std::fmin(fraction, 0.97f);  // fmin passes over a NaN
}

float next_shown_fraction(float shown, float target, float stable_dt) {
    // A long pause between frames counts as 0.1 s at most, so the bar does not jump: from 0.50
    // towards 0.90, half a second gives 0.64 and a frame of 1/60 s about 0.523.
    const float step = std::fmin(stable_dt, 0.1f) * 1.4f;
    const float candidate = std::fmin(shown + step, target);
    return std::fmax(shown, candidate);
}

std::string percent_text(float shown) {
    char buffer[32];
    // Rounds to whole percents, so 0.996 already reads "100 %" while step_working() still waits
    // for 0.999.
    std::snprintf(buffer, sizeof buffer, "%.0f %%", static_cast<double>(shown) * 100.0);
    return buffer;
}

// [SECTION] The working read ----------------------------------------------------

ProgressRead read_progress(const SharedProgress& record) {
    ProgressRead read;
    // A poisoned record (and a missing one) counts as finished without a result.
    read.finished = true;
    if (!record) return read;
    auto guard = record->lock();
    if (guard.poisoned()) return read;
    // Copied while the guard is held, so that text, fraction and outcome belong to the same moment
    // and drawing needs no lock.
    read.step_text = guard->step_text;
    read.fraction = guard->fraction;
    read.finished = guard->outcome.has_value();
    return read;
}

WorkingStep step_working(screen::Working& working, float stable_dt) {
    WorkingStep step;
    step.read = read_progress(working.progress);
    working.shown_fraction =
        next_shown_fraction(working.shown_fraction, bar_target(step.read.finished, step.read.fraction), stable_dt);
    // A result that comes in at 0.2 still lets the bar run to its end, which takes at least 6
    // frames of 0.14 each; until there is a result, bar_target() holds the bar's goal at 0.97.
    step.complete = working.shown_fraction >= 0.999f && step.read.finished;
    return step;
}

// [SECTION] Dispatch ------------------------------------------------------------

UiAction draw_screen(InstallerApp& app, tk::Area& area, const FrameLayout& layout, const FrameInput& input) {
    ScreenDraw d{app, area, layout, input, layout.right_margin};
    // The visitor takes the screen by reference, so step_working() changes the stored Working and
    // not a copy. The chain has no final else: a screen type added to the variant needs a branch
    // here, or it compiles and draws nothing.
    std::visit(
        [&](auto& s) {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, screen::Install>) draw_install(d);
            else if constexpr (std::is_same_v<S, screen::AlreadyInstalled>) draw_already_installed(d);
            else if constexpr (std::is_same_v<S, screen::Working>) draw_working(d, s);
            else if constexpr (std::is_same_v<S, screen::Done>) draw_done(d, s);
            else if constexpr (std::is_same_v<S, screen::Failed>) draw_failed(d, s);
            else if constexpr (std::is_same_v<S, screen::ConfirmUninstall>) draw_confirm_uninstall(d);
        },
        app.screen);
    // d.action is a member, which a plain return would copy; the move hands it over instead.
    return std::move(d.action);
}

}  // namespace vornel
