#include "support/MakeWayCount.h"

#include "roadusers/CarHold.h"
#include "roadusers/Vehicle.h"

namespace test {

namespace {

MakeWayCount* s_counting = nullptr;

int BeforeOf(const CVehicle& car)
{
    if (StandsHeld(car))
        return BEFORE_HELD;
    if (DrivesOn(car))
        return BEFORE_DRIVING_ON;
    return BEFORE_OTHER;
}

} // namespace

MakeWayCount::MakeWayCount()
{
    s_counting = this;
    g_pfnMakeWay = Heard;
}

MakeWayCount::~MakeWayCount()
{
    g_pfnMakeWay = nullptr;
    s_counting = nullptr;
}

void MakeWayCount::Look()
{
    m_nSeen = 0;
    for (std::uint32_t i = 0; i < g_VehicleManager.m_nCars && i < VEHICLE_MANAGER_CARS; ++i)
        if (const CVehicle* car = g_VehicleManager.m_Cars[i])
            m_Seen[m_nSeen++] = {car->m_nNumber, BeforeOf(*car)};
}

void MakeWayCount::Heard(const CVehicle& car, bool seen)
{
    MakeWayCount& count = *s_counting;
    ++(seen ? count.m_nBackedOff : count.m_nLeft);
    int before = BEFORE_UNSEEN;
    for (int i = 0; i < count.m_nSeen; ++i)
        if (count.m_Seen[i].number == car.m_nNumber)
            before = count.m_Seen[i].before;
    ++count.m_nBefore[before];
}

} // namespace test
