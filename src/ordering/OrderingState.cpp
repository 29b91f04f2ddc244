/*
 * Moves the ordering page from one state to another and works out from the state which buttons it
 * offers. Each method that enters a state sets the mode together with the fields that go with it;
 * Offered then takes the mode's row of kOffers and adjusts it by the gone and correctionShown
 * flags, and Editing builds on that. The table is indexed by the number of the mode, so its rows
 * must stay in the order of the enum.
 */
#include "OrderingState.h"

namespace {

using S = COrderingState;
constexpr S::Buttons kOrderButtons = S::Bit(S::FinishModify) | S::Bit(S::Delete) | S::Bit(S::ShowTotal) | S::Bit(S::Settle);

} // namespace

// What each state offers; every button not named is hidden.
const COrderingState::Offer COrderingState::kOffers[5] = {
    //                                                                                     slots  combo  typed  其它   discount clears first
    /* idle */       {Bit(Start),                                                         false, true,  false, false, false,   true,  false},
    /* entering */   {Bit(Finish) | Bit(ShowTotal),                                       true,  true,  true,  true,  true,    true,  true},
    /* loaded */     {Bit(Start) | Bit(BeginModify) | Bit(Delete) | Bit(ShowTotal) | Bit(Settle),
                                                                                          false, false, false, false, false,   true,  true},
    /* modifying */  {Bit(FinishModify),                                                  true,  true,  true,  true,  true,    true,  true},
    /* correcting */ {Bit(FinishCorrection),                                              true,  false, false, false, true,    false, false},
};

COrderingState::Buttons COrderingState::Offered() const
{
    Buttons b = Row().buttons;
    if (mode == Mode::Correcting && !correctionShown)
        b &= ~Bit(FinishCorrection);
    // In Modifying this takes out FinishModify and puts in Start, which is then the one button
    // left.
    if (gone)
        b = (b & ~kOrderButtons) | Bit(Start);
    return b;
}

// A correction counts from the moment it has its id, even while its button is still held back.
bool COrderingState::Editing() const
{
    return Offers(Finish) || Offers(FinishModify) || Offers(FinishCorrection) || CorrectionId() != 0;
}

void COrderingState::ToIdle()
{
    mode = Mode::Idle;
    id = 0;
    table.clear();
    extraKey = 0;
    gone = false;
    correctionShown = false;
}

void COrderingState::Enter()
{
    ToIdle();
    mode = Mode::Entering;
}

void COrderingState::Load(qint64 order, const QString &label, qint64 key, const COrder &shown)
{
    mode = Mode::Loaded;
    id = order;
    table = label;
    extraKey = key;
    this->order = shown;
    gone = false;
    correctionShown = false;
}

void COrderingState::Correct(qint64 settled, const COrder &shown)
{
    // A correction taken over another keeps its "完成修改>>" in view.
    correctionShown = mode == Mode::Correcting && correctionShown;
    // Must come after the test above, which needs the mode being left.
    mode = Mode::Correcting;
    id = settled;
    table.clear();
    order = shown;
    gone = false;
}

// The mode stays Correcting, but with id 0 CorrectionId gives 0, so ShowCorrection no longer sets
// its flag.
void COrderingState::ForgetCorrection()
{
    if (mode == Mode::Correcting)
        id = 0;
}

void COrderingState::ShowCorrection()
{
    if (CorrectionId() != 0)
        correctionShown = true;
}
