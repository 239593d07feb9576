// The distance a tour drove in each stretch of a run, a fixed number of ticks
// long: a run that stops driving for good shows as stretches with next to
// no distance, however far it drove on average.
#pragma once

namespace test {

class DriveStretches {
public:
    explicit DriveStretches(unsigned ticks) : m_nTicks(ticks) {}

    // Every frame from the first one watched: the metres driven so far. A
    // stretch ends every `ticks` frames after that first one.
    void Look(unsigned frame, float driven);

    unsigned Ticks() const { return m_nTicks; }
    // Stretches ended so far.
    int Count() const { return m_nCount; }
    // The metres driven in stretch i (kept for the first MAX_KEPT).
    float Driven(int i) const;
    // The stretch that drove the least, and the frame it ended on; -1 and 0
    // before the first ends.
    int Least() const { return m_nLeast; }
    float LeastDriven() const { return m_fLeast; }
    unsigned LeastEnd() const { return m_nLeastEnd; }

    enum { MAX_KEPT = 4096 };

private:
    unsigned m_nTicks;
    bool m_bBegun = false;
    unsigned m_nFrom = 0;   // the frame the current stretch began
    float m_fFrom = 0.0f;   // the metres driven by then
    float m_Driven[MAX_KEPT] = {};
    int m_nCount = 0;
    int m_nLeast = -1;
    float m_fLeast = 0.0f;
    unsigned m_nLeastEnd = 0;
};

} // namespace test
