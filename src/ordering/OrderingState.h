#pragma once

#include "Order.h"

#include <QString>

// Where the ordering page stands, apart from its widgets: the state, the order in the form,
// the order of the books it is, its table and its extra-dish pair, and from these what the
// page offers. The page shows it; it never reads it back from what it shows.
struct COrderingState
{
    enum class Mode { Idle, Entering, Loaded, Modifying, Correcting };
    // The order buttons, as they stand on the page from left to right.
    enum Button { Start, Finish, FinishCorrection, BeginModify, FinishModify, Delete, ShowTotal, Settle, kButtons };
    using Buttons = unsigned;
    static constexpr Buttons Bit(Button b) { return 1u << b; }

    // What a state offers.
    struct Offer
    {
        Buttons buttons;
        bool slotInputs;     // the 36 "+1", their quantities and the deduction 1420
        bool tableCombo;     // the table stands in box 1543, else in edit 1544
        bool tableTyped;     // 1543 takes a table
        bool other;          // "其它"
        bool discount;       // the discount box
        bool clearsDiscount; // entering the state clears the discount chosen
        // The state's buttons appear before its inputs are switched off: the keys of a box
        // switched off go to the first of them, else on past the buttons to the list.
        bool buttonsFirst;
    };
    // By Mode.
    static const Offer kOffers[5];

    Mode mode = Mode::Idle;
    COrder order;
    // The open order loaded (loaded, modifying) or the settled order corrected (correcting),
    // by its 编号; 0: none. Whatever is clicked meanwhile, only this one is written.
    qint64 id = 0;
    OrderRow row;         // the loaded order as the books held it when it was loaded
    QString table;        // the loaded order's table label
    qint64 extraKey = 0;  // 编号 of the first extra-dish group row of the form's order; 0: none
    // The order in the form is gone from the books: its buttons go, and "开始点菜" is
    // offered so that the till is never left without a way on.
    bool gone = false;
    // "完成修改>>", once the view has brought the page to the front for the correction.
    bool correctionShown = false;

    const Offer &Row() const { return kOffers[int(mode)]; }
    Buttons Offered() const;
    bool Offers(Button b) const { return (Offered() & Bit(b)) != 0; }
    qint64 LoadedId() const { return mode == Mode::Correcting ? 0 : id; }
    qint64 CorrectionId() const { return mode == Mode::Correcting ? id : 0; }
    // No order of the books in the form and no entry or change under way: a new price
    // row may take the form's place.
    bool Idle() const { return id == 0 && !Offers(Finish) && !Offers(FinishModify); }
    // An entry, a change or a correction is under way, which a click elsewhere would drop.
    bool Editing() const;

    void ToIdle();
    void Enter();
    void Load(qint64 order, const QString &label, qint64 key, const COrder &shown);
    void Modify() { mode = Mode::Modifying, gone = false; }
    // A settled order for correcting; the extra-dish key stays as it was.
    void Correct(qint64 settled, const COrder &shown);
    // The correction asked for is not to be had: nothing is written by "完成修改>>".
    void ForgetCorrection();
    void ShowCorrection();
    void Lost() { id = 0, gone = true; }
};
