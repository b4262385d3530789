/*
 * Checks a queue whose walkers take free service points first, then waiting places, and move up
 * when someone leaves or drops out. The QueueTest cases drive walkers by hand and record arrivals
 * at service points in served, while Seat turns the queue's occupancy into short labels. The
 * CounterTest cases put a department and a cash desk on top of such a queue and step the engine
 * loop, since there a worker needs time to serve. Walkers are pooled bodies, so much of the
 * checking is about telling one visit of a body from the next.
 */
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "game/buildings/Cash.h"
#include "game/buildings/Department.h"

using BuildingsTest::QueueScene;
using BuildingsTest::Walker;

namespace {

class QueueTest : public BuildingsTest::BuildingsFixture {
protected:
    // Arrivals at service points, in order.
    std::vector<std::pair<Game::IQueueWalker*, Engine::Transform*>> served;
    QueueScene Make(int points, int places) {
        auto s = QueueScene::Make(points, places);
        // The callback stands in for the building that owns the queue: it only notes who arrived
        // and at which point, so nobody leaves until a test calls Leave.
        s.queue->Init([this](Game::IQueueWalker& w, Engine::Transform& p) { served.emplace_back(&w, &p); });
        return s;
    }
};

// Where each walker stands: "P<i>" a service point, "W<i>" a waiting place, "-" nowhere.
std::string Seat(const Game::Queue& q, const Game::IQueueWalker* w) {
    // Points are searched before places, so a walker wrongly held in both would be reported at its
    // point.
    for (std::size_t i = 0; i < q.InteractCount(); ++i)
        if (q.InteractOccupant(i) == w) return "P" + std::to_string(i);
    for (std::size_t i = 0; i < q.PlacesCount(); ++i)
        if (q.PlaceOccupant(i) == w) return "W" + std::to_string(i);
    return "-";
}

}  // namespace

TEST_F(QueueTest, TwoServicePointsFillFirstThenTheLineAndTheLineMovesUpInOneCheck) {
    auto s = Make(2, 3);
    Walker a("a"), b("b"), c("c"), d("d");
    for (Walker* w : {&a, &b, &c, &d}) ASSERT_TRUE(s.queue->Add(w)) << w->name;
    EXPECT_EQ(Seat(*s.queue, &a), "P0");
    EXPECT_EQ(Seat(*s.queue, &b), "P1");
    EXPECT_EQ(Seat(*s.queue, &c), "W0");
    EXPECT_EQ(Seat(*s.queue, &d), "W1");
    EXPECT_EQ(a.target, s.points[0]->position());
    EXPECT_EQ(d.target, s.places->Points[1]);
    // Two points and three places give room for 5, so four walkers leave 1 free. FirstInQueue
    // counts those being served too, which is why it is a at P0 and not c at W0.
    EXPECT_EQ(s.queue->Booked(), 4);
    EXPECT_EQ(s.queue->FreePlaces(), 1);
    EXPECT_EQ(s.queue->FirstInQueue(), &a);

    // Arrival at a service point tells the building, facing the point's forward direction.
    a.Arrive();
    ASSERT_EQ(served.size(), 1u);
    EXPECT_EQ(served[0].first, &a);
    EXPECT_EQ(served[0].second, s.points[0]);
    ASSERT_TRUE(a.lookAt);
    // The look target is a position one forward vector ahead of the point, not a direction.
    EXPECT_EQ(*a.lookAt, s.points[0]->position() + s.points[0]->forward());
    // Arrival at a waiting place does not.
    c.Arrive();
    EXPECT_EQ(served.size(), 1u);

    // Leave frees P0, c takes it from W0, and d then takes W0, all before the call returns.
    s.queue->Leave(&a);
    EXPECT_EQ(Seat(*s.queue, &a), "-");
    EXPECT_EQ(Seat(*s.queue, &c), "P0");
    EXPECT_EQ(Seat(*s.queue, &d), "W0") << "the one behind moved up in the same CheckQueue";
    EXPECT_EQ(c.target, s.points[0]->position());
    EXPECT_EQ(d.target, s.places->Points[0]);
    c.Arrive();
    ASSERT_EQ(served.size(), 2u);
    EXPECT_EQ(served[1].first, &c);
}

TEST_F(QueueTest, ThreePlacesAndOnePointAcceptFourAndRefuseTheFifth) {
    auto s = Make(1, 3);
    Walker w[5];
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.queue->Add(&w[i])) << i;
    EXPECT_FALSE(s.queue->Add(&w[4]));
    EXPECT_FALSE(s.queue->HasPlace());
    EXPECT_EQ(s.queue->Capacity(), 4);
    EXPECT_EQ(Seat(*s.queue, &w[4]), "-");
}

TEST_F(QueueTest, InactiveServicePointsAreNeverAssignedNorCounted) {
    auto s = Make(2, 1);
    s.points[0]->gameObject()->SetActive(false);
    // One active point plus one waiting place makes 2. The inactive point keeps its index, so the
    // first walker is seated at P1, not P0.
    EXPECT_EQ(s.queue->Capacity(), 2);
    EXPECT_EQ(s.queue->FreePlaces(), 2);
    Walker a, b, c;
    EXPECT_TRUE(s.queue->Add(&a));
    EXPECT_EQ(Seat(*s.queue, &a), "P1");
    EXPECT_TRUE(s.queue->Add(&b));
    EXPECT_EQ(Seat(*s.queue, &b), "W0");
    EXPECT_FALSE(s.queue->HasPlace()) << "only the inactive point is free";
    EXPECT_FALSE(s.queue->Add(&c));
}

TEST_F(QueueTest, APointThatBecomesActiveWaitsForTheNextServiceToEnd) {
    auto s = Make(2, 2);
    s.points[1]->gameObject()->SetActive(false);
    Walker a, b, c, d;
    for (Walker* w : {&a, &b, &c}) ASSERT_TRUE(s.queue->Add(w));
    EXPECT_EQ(Seat(*s.queue, &c), "W1");
    s.points[1]->gameObject()->SetActive(true);  // an upgrade added a worker
    // HasPlace counts the newly opened point, yet Add still refuses because a newcomer may not
    // pass those already waiting. A true HasPlace is therefore no promise that Add will succeed.
    EXPECT_TRUE(s.queue->HasPlace());
    EXPECT_FALSE(s.queue->Add(&d)) << "the tail of the line is taken";
    EXPECT_EQ(Seat(*s.queue, &b), "W0") << "nobody moves before a service ends";

    // Now P0 and P1 are both free, and a single pass fills them in line order: b to P0, c to P1.
    s.queue->Leave(&a);
    EXPECT_EQ(Seat(*s.queue, &b), "P0");
    EXPECT_EQ(Seat(*s.queue, &c), "P1");
}

TEST_F(QueueTest, WithoutWaitingPositionsOnlyServicePointsServe) {
    auto s = Make(1, 0);
    Walker a, b;
    EXPECT_TRUE(s.queue->Add(&a));
    EXPECT_FALSE(s.queue->Add(&b));
    s.queue->Leave(&a);
    EXPECT_TRUE(s.queue->Add(&b));
}

TEST_F(QueueTest, AWalkerThatGaveUpLosesItsPlaceAndItsLateArrivalDoesNothing) {
    auto s = Make(1, 2);
    Walker a("a"), b("b"), c("c"), d("d");
    for (Walker* w : {&a, &b, &c}) ASSERT_TRUE(s.queue->Add(w));
    EXPECT_FALSE(s.queue->Add(&d));
    // a got stuck on its way to the point; nobody told the queue.
    a.gaveUp = true;
    // The queue is full when d asks, but Add first clears walkers that gave up. With a gone, b and
    // c move up one step and W1 opens for d.
    EXPECT_TRUE(s.queue->Add(&d)) << "the ghost is dropped at the next move";
    EXPECT_EQ(Seat(*s.queue, &a), "-");
    EXPECT_EQ(Seat(*s.queue, &b), "P0");
    EXPECT_EQ(Seat(*s.queue, &c), "W0");
    EXPECT_EQ(Seat(*s.queue, &d), "W1");
    // The arrival still fires on the walker, but a no longer holds a point, so the building is not
    // told.
    a.Arrive();
    EXPECT_TRUE(served.empty());

    // b's body went back to the pool and lives on as another customer elsewhere.
    b.visit = 7;
    s.queue->CheckQueue();
    EXPECT_EQ(Seat(*s.queue, &b), "-");
    EXPECT_EQ(Seat(*s.queue, &c), "P0");
    EXPECT_EQ(Seat(*s.queue, &d), "W0");
    ASSERT_TRUE(s.queue->Add(&b)) << "its new life may queue here";
    EXPECT_EQ(Seat(*s.queue, &b), "W1");
    EXPECT_TRUE(s.queue->Remove(&b));

    // Removing a walker in the middle of the line closes the gap.
    Walker e("e");
    ASSERT_TRUE(s.queue->Add(&e));
    EXPECT_EQ(Seat(*s.queue, &e), "W1");
    EXPECT_TRUE(s.queue->Remove(&d));
    EXPECT_EQ(Seat(*s.queue, &e), "W0");
    // The first Remove already took d out, so a second finds nothing and returns false.
    EXPECT_FALSE(s.queue->Remove(&d));
}

// A department and a cash desk serve through the same rules; one building of each on a small scene.
class CounterTest : public BuildingsTest::BuildingsFixture {};

TEST_F(CounterTest, APooledBodyThatComesBackIsServedOnlyForItsNewVisit) {
    // The 2 is the service time in seconds, seen again as actTime below; the loops of 25 frames of
    // 0.1 run for 2.5 seconds and so outlast one service.
    SetCatalogue({{"department_a", 0, 10, 2, {}, true}});
    auto* go = Engine::GameObject::Create("department_a");
    auto* object = go->AddComponent<Game::BuildingObject>();
    auto q = QueueScene::Make(1, 2, go);
    object->Queue = q.queue;
    auto* worker = Engine::GameObject::Create("Worker", go)->AddComponent<Game::Worker>();
    // This pair tells the department which worker serves at which point, so an arrival at
    // points[0] starts this worker.
    object->Workers.push_back({worker, q.points[0]});
    Data::BuildingState state("department_a", std::vector<int>{0, 0, 0});
    Game::Department department;
    department.Init(&state, nullptr, object);

    Walker body("body"), other("other");
    int firstVisit = 0, secondVisit = 0, otherServed = 0;
    ASSERT_TRUE(department.AddToQueue(&body, [&] { ++firstVisit; }));
    ASSERT_TRUE(department.AddToQueue(&other, [&] { ++otherServed; }));
    body.Arrive();  // the worker starts on it
    EXPECT_TRUE(worker->IsWorking());
    EXPECT_FLOAT_EQ(body.actTime, 2.f);

    // The body gives up during the service, goes back to the pool and joins again as a new customer.
    EXPECT_TRUE(department.Abandon(&body));
    EXPECT_EQ(Seat(*q.queue, &other), "P0");
    ASSERT_TRUE(department.AddToQueue(&body, [&] { ++secondVisit; }));
    EXPECT_EQ(Seat(*q.queue, &body), "W0");

    for (int i = 0; i < 25; ++i) Engine::Loop::Frame(0.1);  // the old work ends
    EXPECT_EQ(firstVisit, 0) << "the action of the abandoned visit never runs";
    EXPECT_EQ(secondVisit, 0) << "the old service does not count for the new visit";
    EXPECT_EQ(Seat(*q.queue, &body), "W0") << "nor does it free a place the body does not hold";

    // Moving up to P0 is not enough to be served: other has to arrive before the worker starts on
    // it.
    other.Arrive();
    for (int i = 0; i < 25; ++i) Engine::Loop::Frame(0.1);
    EXPECT_EQ(otherServed, 1);
    EXPECT_EQ(Seat(*q.queue, &body), "P0");
    body.Arrive();
    for (int i = 0; i < 25; ++i) Engine::Loop::Frame(0.1);
    EXPECT_EQ(secondVisit, 1);
    EXPECT_EQ(firstVisit, 0);
    // Once everyone is served, neither the queue nor the counter's own records may still hold an
    // entry for a body.
    EXPECT_EQ(department.Queue(), 0);
    EXPECT_EQ(department.Counter().Records(), 0u);
}

TEST_F(CounterTest, ABodyThatRejoinsWithoutGivingUpDropsItsOldPlace) {
    SetCatalogue({{"cashier_1", 0, 0, 5, {}, false}});
    auto* go = Engine::GameObject::Create("cashier_1");
    auto* object = go->AddComponent<Game::BuildingObject>();
    auto q = QueueScene::Make(1, 1, go);
    object->Queue = q.queue;
    auto* worker = Engine::GameObject::Create("Cashier", go)->AddComponent<Game::Worker>();
    object->Workers.push_back({worker, q.points[0]});
    Data::BuildingState state("cashier_1", std::vector<int>{0, 0});
    Game::Cash cash;
    cash.Init(&state, nullptr, object);

    Walker body;
    int old = 0, fresh = 0;
    ASSERT_TRUE(cash.AddToQueue(&body, [&] { ++old; }));
    // The queue has room for two, so a count of 1 below shows that the second call replaced the
    // first visit rather than being refused for lack of space.
    ASSERT_TRUE(cash.AddToQueue(&body, [&] { ++fresh; }));
    EXPECT_EQ(cash.Queue(), 1) << "one body holds one place";
    body.Arrive();
    // Checked before any frame runs, so the icon has to appear at the moment service starts.
    EXPECT_EQ(worker->BubbleIcon(), "Coins");
    // Sixty frames of 0.1 make 6 seconds, longer than the 5 set in the catalogue. Only the action
    // given with the later visit runs.
    for (int i = 0; i < 60; ++i) Engine::Loop::Frame(0.1);
    EXPECT_EQ(old, 0);
    EXPECT_EQ(fresh, 1);
}
