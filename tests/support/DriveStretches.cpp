/*
 * The first Look call only marks where stretches start; each later call m_nTicks or more frames on
 * closes a stretch, keeps its metres and tracks the least one.
 */
#include "support/DriveStretches.h"

namespace test {

void DriveStretches::Look(unsigned frame, float driven)
{
    if (!m_bBegun) {
        m_bBegun = true;
        m_nFrom = frame;
        m_fFrom = driven;
        return;
    }
    if (frame - m_nFrom < m_nTicks)
        return;
    const float metres = driven - m_fFrom;
    if (m_nCount < MAX_KEPT)
        m_Driven[m_nCount] = metres;
    // Strict less-than keeps the earliest of equally short stretches.
    if (m_nLeast < 0 || metres < m_fLeast) {
        m_nLeast = m_nCount;
        m_fLeast = metres;
        m_nLeastEnd = frame;
    }
    ++m_nCount;
    m_nFrom = frame;
    m_fFrom = driven;
}

float DriveStretches::Driven(int i) const
{
    return i >= 0 && i < m_nCount && i < MAX_KEPT ? m_Driven[i] : 0.0f;
}

} // namespace test
