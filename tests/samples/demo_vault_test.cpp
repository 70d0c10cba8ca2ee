// The demo's vaulting stretch on a shorter course: the 0.4 m box 2 m ahead of the hero and the
// walkway's 1 m ledge 5.5 m ahead.

#include "samples/demo/demo_vault.h"

#include <gtest/gtest.h>

namespace {

TEST(DemoVault, TheHeroStepsOverTheBoxAndOffTheLedgeOntoItsContacts) {
  const ZuvSamples::VaultDemoSummary s = ZuvSamples::RunVaultDemo({.seconds = 9.0f, .boxAt = 2.0f, .ledgeAt = 5.5f});
  ASSERT_EQ(s.vaults.size(), 2u);
  const ZuvSamples::VaultDemoVault& box = s.vaults[0];
  const ZuvSamples::VaultDemoVault& ledge = s.vaults[1];
  EXPECT_EQ(box.type, "StepOver");
  EXPECT_EQ(box.event, "step_over");
  EXPECT_NEAR(box.drop, 0.4f, 0.01f);
  EXPECT_EQ(box.contacts, 2);
  EXPECT_EQ(ledge.type, "StepOff");
  EXPECT_EQ(ledge.event, "step_off");
  EXPECT_NEAR(ledge.drop, 1.0f, 0.01f);
  EXPECT_EQ(ledge.contacts, 1);
  for (const ZuvSamples::VaultDemoVault& v : s.vaults) {
    SCOPED_TRACE(v.type);
    EXPECT_LT(v.contactErrorMax, 0.03);  // each contact reached within 3 cm
    EXPECT_TRUE(v.gravityWentOff);
    EXPECT_TRUE(v.collisionWentOff);
    EXPECT_TRUE(v.completed);
    EXPECT_TRUE(v.gravityRestored);
    EXPECT_TRUE(v.collisionRestored);
  }
  // Over the box the soles stay on or above its top (they rest on it at the first contact).
  EXPECT_GT(s.feetOverBoxSamples, 0);
  EXPECT_GT(s.feetOverBoxMin, -0.005);
  // Down on the floor past the ledge, standing, having never sunk through anything.
  EXPECT_FALSE(s.fellThrough);
  EXPECT_NEAR(s.heroAt.y, 0.0f, 0.05f);
  EXPECT_GT(s.heroAt.z, 7.0f);
  EXPECT_TRUE(s.groundedAtEnd);
}

// A 3 m deep box instead: the hero steps up onto it and walks on along its top.
TEST(DemoVault, TheHeroStepsUpOntoADeepBox) {
  const ZuvSamples::VaultDemoSummary s =
      ZuvSamples::RunVaultDemo({.seconds = 5.0f, .boxAt = 2.0f, .boxDepth = 3.0f, .ledgeAt = 8.0f});
  ASSERT_EQ(s.vaults.size(), 1u);
  const ZuvSamples::VaultDemoVault& v = s.vaults[0];
  EXPECT_EQ(v.type, "StepUp");
  EXPECT_EQ(v.event, "step_up");
  EXPECT_EQ(v.contacts, 1);
  EXPECT_LT(v.contactErrorMax, 0.03);
  EXPECT_TRUE(v.gravityWentOff && v.collisionWentOff);
  EXPECT_TRUE(v.completed && v.gravityRestored && v.collisionRestored);
  EXPECT_GT(s.feetOverBoxMin, -0.005);
  EXPECT_NEAR(s.heroAt.y, 1.4f, 0.05f);  // on the box's top
  EXPECT_GT(s.heroAt.z, 3.0f);
  EXPECT_TRUE(s.groundedAtEnd);
}

}  // namespace
