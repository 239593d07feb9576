// The game's camera for a dialogue bubble: at the origin, looking along +z
// on an 800 x 600 screen, so a speaker a little ahead stands in view. The
// camera and the screen size the test found are put back after it.
#pragma once

#include "graphics/D3DRender.h"
#include "graphics/WorldCamera.h"
#include "shell/Game.h"

namespace test {

class DialogueCamera {
public:
    DialogueCamera()
    {
        m_camera.SetProjection(D3DX_PI / 3.0f, 4.0f / 3.0f, 0.2f, 600.0f);
        m_camera.m_vEye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
        m_camera.m_vTarget = D3DXVECTOR3(0.0f, 0.0f, 10.0f);
        m_camera.m_vUp = D3DXVECTOR3(0.0f, 1.0f, 0.0f);
        m_camera.UpdateView();
        g_Game.m_pCamera = &m_camera;
        g_D3DRender.m_fScreenWidth = 800.0f;
        g_D3DRender.m_fScreenHeight = 600.0f;
    }
    ~DialogueCamera()
    {
        g_Game.m_pCamera = m_savedCamera;
        g_D3DRender.m_fScreenWidth = m_savedScreen[0];
        g_D3DRender.m_fScreenHeight = m_savedScreen[1];
    }
    DialogueCamera(const DialogueCamera&) = delete;
    DialogueCamera& operator=(const DialogueCamera&) = delete;

private:
    CWorldCamera m_camera;
    CWorldCamera* m_savedCamera = g_Game.m_pCamera;
    float m_savedScreen[2] = {g_D3DRender.m_fScreenWidth, g_D3DRender.m_fScreenHeight};
};

} // namespace test
