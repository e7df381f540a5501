// Light bodies: the record follows its object's world position, and a copied object gets a light
// of its own with the same record.
#include <gtest/gtest.h>

#include "Core/ManagedObject.h"
#include "Render/Light.h"
#include "Scene/GameObject.h"

namespace {

class LightTest : public ::testing::Test {
protected:
    // The test's CPPtr locals are gone by the time this runs, so the collection can free the
    // objects they held before another test starts.
    void TearDown() override { CPManagedObject::CollectGarbage(); }
};

TEST_F(LightTest, TheRecordFollowsTheObjectAndACopyHasALightOfItsOwn)
{
    const CPPtr<CPGameObject> lamp = MakeManaged<CPGameObject>("lamp");
    lamp->SetKind(CPGameObject::kLight);
    const CPPtr<CPLight> light = MakeManaged<CPLight>();
    lamp->SetBody(light);
    EXPECT_EQ(light->Owner(), lamp.Get());
    // The record's position is not set here; the values expected below come from SetPosition
    // followed by UpdateTransform.
    light->Record().type = Platform::GfxLightType::Point;
    light->Record().range = 12;
    light->Record().diffuse = {1, 0.5f, 0.25f, 0};
    lamp->SetPosition({1, 2, 3});
    lamp->UpdateTransform();
    EXPECT_EQ(light->GetLight().position, SPVector3(1, 2, 3));
    lamp->SetPosition({4, 5, 6});
    lamp->UpdateTransform();
    EXPECT_EQ(light->GetLight().position, SPVector3(4, 5, 6)) << "moved, the light is at once where its object is";

    const CPPtr<CPGameObject> copy = MakeManaged<CPGameObject>("copy");
    copy->CopyFrom(*lamp);
    // This is a raw pointer that owns nothing, so it may be used only while copy holds its body.
    auto* copied = dynamic_cast<CPLight*>(copy->Body().Get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, light.Get());
    EXPECT_EQ(copied->Owner(), copy.Get());
    // Only the copied settings are compared. The position is left out because copy has had no
    // UpdateTransform of its own.
    EXPECT_FLOAT_EQ(copied->Record().range, 12.0f);
    EXPECT_FLOAT_EQ(copied->Record().diffuse.g, 0.5f);
    EXPECT_EQ(copied->Record().type, Platform::GfxLightType::Point);
}

}  // namespace
