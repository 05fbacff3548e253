// The text of a single-line edit control, apart from its window: the
// characters, the caret, the selection (from an anchor to the caret), the
// length limit and the case folding of ES_UPPERCASE and ES_LOWERCASE (of
// ASCII letters). The text is UTF-8 and every step takes whole characters.
// Every editing step answers whether the text changed, so the control
// sends EN_CHANGE exactly once per change.
#pragma once

#include <string>

struct EditText {
    std::string text;
    int caret = 0;
    int anchor = 0;
    int limit = 30000;
    int fold = 0; // 1 upper case, -1 lower case, 0 as typed

    int sel_start() const { return caret < anchor ? caret : anchor; }
    int sel_end() const { return caret < anchor ? anchor : caret; }
    bool has_selection() const { return caret != anchor; }

    // Replaces the whole text (the limit does not apply, as with WM_SETTEXT);
    // the caret goes to the start.
    void set(const std::string &value);
    // Types characters over the selection, folded, as far as the limit
    // allows. false when nothing changed (then `full` tells whether the limit
    // stopped it).
    bool type(const std::string &chars, bool *full = nullptr);
    // Backspace and Delete: the selection, else the character before or after
    // the caret.
    bool backspace();
    bool del();
    // Caret moves; with `extend` the selection grows from the anchor.
    void left(bool extend);
    void right(bool extend);
    void home(bool extend);
    void end(bool extend);
    // Selects from `start` to `end` (clamped; -1 as end means the end).
    void select(int start, int end);
};
