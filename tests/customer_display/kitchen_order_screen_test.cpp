// The order screen over the application's displays: its kitchen badges and its redraw follow
// the tickets the kitchen's service wrote.
#include "order_management/order_management_fixture.h"

#include "customer_display/ui/customer_display_launcher.h"
#include "platform/dorvik_shared_storage.h"
#include "restaurant/kitchen_display_service.h"

using namespace order_screen_fixture;

namespace {

// The launcher gets no customer feed and empty seams, which leaves the kitchen as its working
// part. The service is shared with the launcher, so a test can change a ticket directly and watch
// the screen react.
class KitchenOrderScreen : public OrderScreenTest {
protected:
    platform::DorvikSharedStorage storage{world.sharedFolder()};
    std::shared_ptr<KitchenDisplayService> service =
        std::make_shared<KitchenDisplayService>(storage, world.db(), world.guard(), world.clock, session, world.kv());
    std::shared_ptr<DisplayServices> displays = std::make_shared<CustomerDisplayWindowLauncher>(
        nullptr, CustomerDisplayWindowLauncher::Seams{}, world.clock, service);
};

}  // namespace

TEST_F(KitchenOrderScreen, TheBadgesAndTheRedrawFollowTheKitchensTickets) {
    const Boutique resto = shop("R1", "Restauration");
    Map lignes = orderMap(resto, "N1", world.clock.now());
    Array lines;
    // Two courses make two tickets, o1_c1 and o1_c2, whose statuses can move apart.
    for (const auto& [nom, course] : {std::pair{"Salade", 1}, std::pair{"Poulet", 2}})
        lines.push_back(Map{{"produit", Map{{"nom", nom}, {"passage_cuisine", true}}}, {"quantite", 1}, {"course", course}});
    lignes.insert("lignes", lines);
    put("o1", lignes);
    const Commande order = Commande::fromJson("o1", lignes, world.clock);
    // The order list's kitchen action hands the order to the same displays.
    displays->syncFromCommande(resto, order);

    CommandePageState state(CommandePageSources{worldTill(world, session), displays, stats, nullptr, {}, {}},
                            CommandePageArgs{resto}, nav);
    state.start();
    EXPECT_EQ(service->listenedShopId(), "R1");
    EXPECT_EQ(state.kitchenStatus(order), "pending");
    // Lets one check pass before the counter is read, so the redraws of starting up are not
    // counted below.
    world.clock.advance(CommandePageState::kitchenCheckMs);
    const int redraws = state.kitchenRedraws();
    EXPECT_EQ(state.kitchenStateUpdatedAt(), service->readState()->value("updatedAt").toInt());

    // Only the second course moves, and that is enough for the whole order to read as preparing.
    // The badge shows it at once, while the redraw waits for the next check.
    service->updateTicketStatus("o1_c2", "preparing");
    EXPECT_EQ(state.kitchenStatus(order), "preparing");
    world.clock.advance(CommandePageState::kitchenCheckMs);
    EXPECT_EQ(state.kitchenRedraws(), redraws + 1);
    // Both courses have to be finished before the badge is read as done.
    service->updateTicketStatus("o1_c1", "done");
    service->updateTicketStatus("o1_c2", "done");
    EXPECT_EQ(state.kitchenStatus(order), "done");
    // This order was never handed to the displays, so it has no status at all.
    EXPECT_FALSE(state.kitchenStatus(Commande::fromJson("o2", orderMap(resto, "N2", world.clock.now()), world.clock)));
}
