/*
 * Trains phone models, each a left-to-right chain of states over a shared set of Gaussians, from
 * utterances whose phone order is known. TrainModels starts from an even split of each labelled
 * span, then alternates Reestimate, which turns alignments into means, variances and weights, with
 * Realign, which moves the state boundaries to suit the new model; SplitCodebooks enlarges the
 * mixtures between passes. An alignment holds indexes into the list StateSequence builds, so the
 * states per phone must stay fixed throughout. Prepared is a snapshot that goes stale when the
 * model changes, so both steps build their own. Threads write to their chunk's Accumulator or
 * their utterances' alignments, which is why no locks appear.
 */
#include "Trainer.h"

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <atomic>
#include <cstdint>
#include <thread>

#include "Inventory.h"

namespace {

// Natural log of 2 pi, the share of a Gaussian's normalising term that each dimension adds.
constexpr double kLog2Pi = 1.8378770664093453;
constexpr double kVarFloorFraction = 0.01;  // of the global variance
constexpr double kMinOccupancy = 3.0;       // frames; below it a Gaussian keeps its values

using Alignment = std::vector<int>;  // per vector: index into the utterance's state sequence

// Work is cut into this many chunks of utterances whatever the number of
// cores, and their sums are added in chunk order: the same model on any
// machine.
constexpr size_t kChunks = 64;

// The state is a position within its phone, so a phone spoken twice gives equal StateRefs at
// different places in the sequence.
struct StateRef {
    int phone;
    int state;
};

// Phones {4, 7} with 3 and 2 states give five entries, and index 3 is {7, 0}. Alignments store
// that index, which tells repeated phones apart.
std::vector<StateRef> StateSequence(const ModelSet& model, const std::vector<int>& phones) {
    std::vector<StateRef> out;
    for (int p : phones) {
        for (int s = 0; s < model.phones[size_t(p)].NumStates(); ++s) out.push_back({p, s});
    }
    return out;
}

// Per Gaussian: the log constant, with the inverse variances.
struct Prepared {
    std::vector<std::vector<double>> logConstant;  // [phone][gaussian]
    std::vector<std::vector<std::vector<double>>> inverse;  // [phone][gaussian][dim]
    // Weights are kept per state because the states of a phone share its codebook and differ in
    // how they mix it.
    std::vector<std::vector<std::vector<double>>> logWeight;  // [phone][state][gaussian]
};

// Variances and weights must be above zero here, since their logs and inverses are taken; the
// floors in Reestimate keep them so.
Prepared Prepare(const ModelSet& model) {
    Prepared out;
    for (const PhoneModel& phone : model.phones) {
        std::vector<double> constants;
        std::vector<std::vector<double>> inverses;
        for (const TrainedGaussian& g : phone.codebook) {
            double logDet = 0.0;
            std::vector<double> inv(g.var.size());
            for (size_t d = 0; d < g.var.size(); ++d) {
                // Adding logs avoids the product of many small variances, which could leave the
                // range of a double.
                logDet += std::log(double(g.var[d]));
                inv[d] = 1.0 / g.var[d];
            }
            constants.push_back(-0.5 * (logDet + model.dimension * kLog2Pi));
            inverses.push_back(inv);
        }
        out.logConstant.push_back(constants);
        out.inverse.push_back(inverses);
        std::vector<std::vector<double>> weights;
        for (const std::vector<float>& w : phone.weights) {
            std::vector<double> lw;
            for (float v : w) lw.push_back(std::log(double(v)));
            weights.push_back(lw);
        }
        out.logWeight.push_back(weights);
    }
    return out;
}

// Log densities of one phone's codebook for one vector.
void EvaluateCodebook(const ModelSet& model, const Prepared& prep, int phone, const float* x,
                      std::vector<double>& out) {
    // The normalising constant is already in prep, so a density costs one weighted squared
    // distance. The caller's out is resized and reused from frame to frame.
    const std::vector<TrainedGaussian>& codebook = model.phones[size_t(phone)].codebook;
    out.resize(codebook.size());
    for (size_t g = 0; g < codebook.size(); ++g) {
        const float* mean = codebook[g].mean.data();
        const double* inv = prep.inverse[size_t(phone)][g].data();
        double sum = 0.0;
        for (int d = 0; d < model.dimension; ++d) {
            const double diff = x[d] - mean[d];
            sum += diff * diff * inv[d];
        }
        out[g] = prep.logConstant[size_t(phone)][g] - 0.5 * sum;
    }
}

// The state's log-likelihood from its phone's densities; with posterior,
// each Gaussian's share.
double StateLogLikelihood(const Prepared& prep, const std::vector<double>& densities, int phone, int state,
                          std::vector<double>* posterior = nullptr) {
    const std::vector<double>& lw = prep.logWeight[size_t(phone)][size_t(state)];
    // The sum of exponentials is taken relative to its largest term. Two terms of -1000 would each
    // underflow to 0; with best = -1000 the sum is 2 and the total about -999.31.
    double best = -1e300;
    for (size_t g = 0; g < lw.size(); ++g) best = std::max(best, lw[g] + densities[g]);
    double sum = 0.0;
    for (size_t g = 0; g < lw.size(); ++g) sum += std::exp(lw[g] + densities[g] - best);
    const double total = best + std::log(sum);
    if (posterior != nullptr) {
        posterior->resize(lw.size());
        // Dividing by the total in the log domain makes the shares sum to 1: the two terms of
        // -1000 get 0.5 each.
        for (size_t g = 0; g < lw.size(); ++g) (*posterior)[g] = std::exp(lw[g] + densities[g] - total);
    }
    return total;
}

Alignment FlatAlignment(const ModelSet& model, const TrainingUtterance& u) {
    std::vector<int> firstState(u.phones.size());
    // Running sum of the state counts: where each phone's states begin in StateSequence's list.
    for (size_t i = 0, s = 0; i < u.phones.size(); s += size_t(model.phones[size_t(u.phones[i])].NumStates()), ++i) {
        firstState[i] = int(s);
    }
    Alignment out(u.flatSegment.size());
    for (size_t t = 0; t < out.size();) {
        // A run of equal segment numbers is one spoken phone. Going by segment and not by phone id
        // keeps two neighbouring spans of the same phone apart.
        size_t end = t;
        while (end < out.size() && u.flatSegment[end] == u.flatSegment[t]) ++end;
        const int seg = u.flatSegment[t];
        const int n = model.phones[size_t(u.phones[size_t(seg)])].NumStates();
        const size_t length = end - t;
        // Seven frames over three states give 0 0 0 1 1 2 2. With two frames they give 0 1, so a
        // short span leaves later states without frames, which the flat start in TrainModels has
        // to allow for.
        for (size_t i = 0; i < length; ++i) out[t + i] = firstState[size_t(seg)] + int(i * size_t(n) / length);
        t = end;
    }
    return out;
}

// Viterbi through the utterance's states in order, every transition unscored
// (a self-loop or a step to the next state), from the first state to the last.
bool ViterbiAlign(const ModelSet& model, const Prepared& prep, const TrainingUtterance& u, Alignment& out) {
    const std::vector<StateRef> seq = StateSequence(model, u.phones);
    const size_t T = u.frames.vectors.size(), S = seq.size();
    // Each state takes at least one frame, so an utterance with fewer frames than states has no
    // path. Realign then keeps the old alignment.
    if (T < S) return false;
    const double kNone = -1e300;
    // Two rows of scores are enough going forward; advanced keeps one flag per frame and state for
    // the way back.
    std::vector<double> score(S, kNone), next(S);
    std::vector<uint8_t> advanced(T * S, 0);
    std::vector<std::vector<double>> densities(model.phones.size());
    // A phone's codebook is evaluated once per frame, however often the phone occurs in the
    // utterance.
    std::vector<bool> used(model.phones.size(), false);
    for (int p : u.phones) used[size_t(p)] = true;
    std::vector<double> stateScore(S);
    for (size_t t = 0; t < T; ++t) {
        const float* x = u.frames.vectors[t].data();
        for (size_t p = 0; p < used.size(); ++p) {
            if (used[p]) EvaluateCodebook(model, prep, int(p), x, densities[p]);
        }
        // Only states a path can reach by now and still leave in time.
        const size_t first = T - t >= S ? 0 : S - (T - t);
        // With T = 5 and S = 3 the window is 0-0, 0-1, 0-2, 1-2, 2-2. When T equals S it is a
        // single state per frame.
        const size_t last = std::min(S - 1, t);
        for (size_t j = first; j <= last; ++j) {
            double from;
            if (t == 0) {
                from = j == 0 ? 0.0 : kNone;
            } else {
                from = score[j];
                // On a tie the path stays in its state, as the comparison is strict.
                if (j > 0 && score[j - 1] > from) {
                    from = score[j - 1];
                    advanced[t * S + j] = 1;
                }
            }
            // An unreachable state keeps exactly kNone, so the tests against it still work on
            // later frames, and its likelihood is not computed.
            next[j] = from <= kNone ? kNone
                                    : from + StateLogLikelihood(prep, densities[size_t(seq[j].phone)],
                                                                seq[j].phone, seq[j].state);
        }
        // After the swap next holds scores from two frames back, so entries outside the window
        // must be cleared or the next frame could extend them.
        for (size_t j = 0; j < S; ++j) {
            if (j < first || j > last) next[j] = kNone;
        }
        score.swap(next);
    }
    if (score[S - 1] <= kNone) return false;
    out.assign(T, 0);
    size_t j = S - 1;
    // Walks back from the last state. The flag at (t, j) says the path entered j from j - 1 on
    // frame t, so j drops after frame t is recorded. The test counts t down to 0 without wrapping
    // below it.
    for (size_t t = T; t-- > 0;) {
        out[t] = int(j);
        if (t > 0 && advanced[t * S + j]) --j;
    }
    return j == 0;
}

// Posterior-weighted counts, sums and sums of squares: enough to compute means, variances and
// weights without keeping the frames.
struct Accumulator {
    std::vector<std::vector<double>> occupancy;       // [phone][gaussian]
    std::vector<std::vector<std::vector<double>>> sum, square;  // [phone][gaussian][dim]
    std::vector<std::vector<std::vector<double>>> weight;       // [phone][state][gaussian]

    Accumulator(const ModelSet& model) {
        const size_t D = size_t(model.dimension);
        for (const PhoneModel& phone : model.phones) {
            const size_t G = phone.codebook.size();
            occupancy.emplace_back(G, 0.0);
            sum.emplace_back(G, std::vector<double>(D, 0.0));
            square.emplace_back(G, std::vector<double>(D, 0.0));
            weight.emplace_back(size_t(phone.NumStates()), std::vector<double>(G, 0.0));
        }
    }
    // Both sides must be built from models of the same shape, since the loops take their bounds
    // from this one.
    void Add(const Accumulator& o) {
        for (size_t p = 0; p < occupancy.size(); ++p) {
            for (size_t g = 0; g < occupancy[p].size(); ++g) {
                occupancy[p][g] += o.occupancy[p][g];
                for (size_t d = 0; d < sum[p][g].size(); ++d) {
                    sum[p][g][d] += o.sum[p][g][d];
                    square[p][g][d] += o.square[p][g][d];
                }
            }
            for (size_t s = 0; s < weight[p].size(); ++s) {
                for (size_t g = 0; g < weight[p][s].size(); ++g) weight[p][s][g] += o.weight[p][s][g];
            }
        }
    }
};

// Runs work(first, end) over kChunks fixed ranges of count items on every core.
template <typename Work>
void InChunks(size_t count, Work work) {
    std::atomic<size_t> next{0};
    const auto worker = [&] {
        // The counter hands each chunk to one thread. Neighbouring ranges share their bound, so
        // they neither overlap nor leave gaps: 100 items begin 0-1, 1-3, 3-4. With fewer than 64
        // items some ranges are empty.
        for (size_t c; (c = next++) < kChunks;) work(c, count * c / kChunks, count * (c + 1) / kChunks);
    };
    std::vector<std::thread> threads;
    const unsigned n = std::min(WorkerCount(), unsigned(kChunks));
    for (unsigned t = 0; t < n; ++t) threads.emplace_back(worker);
    // The workers hold references to next and work, so they must finish before this function
    // returns.
    for (std::thread& t : threads) t.join();
}

void Reestimate(ModelSet& model, const std::vector<TrainingUtterance>& data,
                const std::vector<Alignment>& alignments, const std::vector<double>& varFloor) {
    // Taken before any update, so the posteriors of the whole pass come from the old model.
    const Prepared prep = Prepare(model);
    // One set of sums per chunk, not per thread: which thread takes a chunk then has no effect on
    // the result.
    std::vector<Accumulator> chunks(kChunks, Accumulator(model));
    const size_t D = size_t(model.dimension);
    InChunks(data.size(), [&](size_t c, size_t first, size_t end) {
        Accumulator& acc = chunks[c];
        std::vector<double> densities, posterior;
        for (size_t u = first; u < end; ++u) {
            const std::vector<StateRef> seq = StateSequence(model, data[u].phones);
            for (size_t t = 0; t < alignments[u].size(); ++t) {
                const StateRef ref = seq[size_t(alignments[u][t])];
                const float* x = data[u].frames.vectors[t].data();
                EvaluateCodebook(model, prep, ref.phone, x, densities);
                // The state is fixed by the alignment, and only the split among its Gaussians is
                // soft. Each frame therefore adds a total of about 1 to its state's weights.
                StateLogLikelihood(prep, densities, ref.phone, ref.state, &posterior);
                const size_t p = size_t(ref.phone);
                for (size_t g = 0; g < posterior.size(); ++g) {
                    const double y = posterior[g];
                    // Shares this small hardly move the sums, and skipping them saves the loop
                    // over the dimensions.
                    if (y < 1e-6) continue;
                    acc.occupancy[p][g] += y;
                    acc.weight[p][size_t(ref.state)][g] += y;
                    double* sum = acc.sum[p][g].data();
                    double* square = acc.square[p][g].data();
                    for (size_t d = 0; d < D; ++d) {
                        sum[d] += y * x[d];
                        // y comes first so that the products are formed in double; x[d] * x[d]
                        // alone would round to float.
                        square[d] += y * x[d] * x[d];
                    }
                }
            }
        }
    });
    Accumulator acc(model);
    // Floating-point sums depend on their order, so this runs on one thread, by chunk index.
    for (const Accumulator& c : chunks) acc.Add(c);
    for (size_t p = 0; p < model.phones.size(); ++p) {
        PhoneModel& phone = model.phones[p];
        for (size_t g = 0; g < phone.codebook.size(); ++g) {
            const double n = acc.occupancy[p][g];
            // A mean and variance from so few frames would be unreliable. The state weights below
            // are updated all the same.
            if (n < kMinOccupancy) continue;
            for (size_t d = 0; d < D; ++d) {
                const double mean = acc.sum[p][g][d] / n;
                // Mean of the squares less the square of the mean: values 1 and 3 give 5 - 4 = 1.
                // Rounding can take it slightly below zero, which the floor also catches.
                const double var = acc.square[p][g][d] / n - mean * mean;
                phone.codebook[g].mean[d] = float(mean);
                phone.codebook[g].var[d] = float(std::max(var, varFloor[d]));
            }
        }
        for (int s = 0; s < phone.NumStates(); ++s) {
            const std::vector<double>& counts = acc.weight[p][size_t(s)];
            double total = 0.0;
            for (double c : counts) total += c;
            // A state that got no frames keeps its weights, and the division below stays defined.
            if (total <= 0.0) continue;
            std::vector<float>& w = phone.weights[size_t(s)];
            double norm = 0.0;
            // Raising small shares to the floor pushes their sum above 1, so the sum is needed
            // before any weight is set. Shares 1 and 0 with floor m become 1 / (1 + m) and m / (1
            // + m).
            for (size_t g = 0; g < w.size(); ++g) norm += std::max(counts[g] / total, double(kMinWeight));
            for (size_t g = 0; g < w.size(); ++g) {
                w[g] = float(std::max(counts[g] / total, double(kMinWeight)) / norm);
                // The division can take a floored weight below kMinWeight again. This second bound
                // keeps its log finite.
                w[g] = std::max(w[g], kMinWeight * 0.5f);
            }
        }
    }
}

void Realign(const ModelSet& model, const std::vector<TrainingUtterance>& data, std::vector<Alignment>& alignments) {
    const Prepared prep = Prepare(model);
    InChunks(data.size(), [&](size_t, size_t first, size_t end) {
        for (size_t u = first; u < end; ++u) {
            Alignment a;
            // A failed alignment leaves the previous one in place. Each element is written by one
            // thread, and the vector itself must not be resized meanwhile.
            if (ViterbiAlign(model, prep, data[u], a)) alignments[u] = a;
        }
    });
}

// Every Gaussian of a phone whose codebook is below size becomes two, their
// means a fifth of a deviation either side.
void SplitCodebooks(ModelSet& model, const std::vector<int>& sizes) {
    for (size_t p = 0; p < model.phones.size(); ++p) {
        PhoneModel& phone = model.phones[p];
        // A codebook splits only if the doubled size still fits: a limit of 12 takes 3 to 6 to 12,
        // while a limit of 10 stops at 6.
        if (int(phone.codebook.size()) * 2 > sizes[p]) continue;
        std::vector<TrainedGaussian> codebook;
        for (const TrainedGaussian& g : phone.codebook) {
            TrainedGaussian a = g, b = g;
            for (size_t d = 0; d < g.mean.size(); ++d) {
                // Identical twins would get equal shares of each frame and stay identical, so they
                // are moved apart in every dimension.
                const float offset = 0.2f * std::sqrt(g.var[d]);
                a.mean[d] -= offset;
                b.mean[d] += offset;
            }
            codebook.push_back(a);
            codebook.push_back(b);
        }
        phone.codebook = codebook;
        for (std::vector<float>& w : phone.weights) {
            std::vector<float> doubled;
            // Both halves sit side by side, in the order the twins were pushed, and keep the sum:
            // 0.6 0.4 becomes 0.3 0.3 0.2 0.2.
            for (float v : w) doubled.insert(doubled.end(), 2, v / 2);
            w = doubled;
        }
    }
}

}  // namespace

// Counts the cores the calling thread may run on, which can be fewer than the machine has, and
// falls back to 1 when the mask can't be read.
unsigned WorkerCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    return unsigned(std::max(1, CPU_COUNT(&set)));
}

TrainingUtterance LabelFrames(const Utterance& utterance, FeatureFrames frames, int windowSize,
                              int windowShift) {
    TrainingUtterance out;
    for (const PhoneSpan& span : utterance.phones) out.phones.push_back(span.phone);
    for (size_t i = 0; i < frames.vectors.size(); ++i) {
        // The sample in the middle of the window decides the label: with a window of 400 and a
        // shift of 160, frame 2 is centred on sample 520. The cast comes before the multiplication
        // so that long recordings do not overflow an int.
        const int64_t centre = int64_t(frames.firstFrame + int(i)) * windowShift + windowSize / 2;
        // Frames centred past the last span's end go to the last phone.
        int seg = int(utterance.phones.size()) - 1;
        for (size_t k = 0; k < utterance.phones.size(); ++k) {
            // Takes the first span that ends after the centre, so spans must be in time order and
            // a centre equal to an end belongs to the next one. Starts are not compared, so frames
            // before the first span join it.
            if (centre < utterance.phones[k].end) {
                seg = int(k);
                break;
            }
        }
        out.flatSegment.push_back(seg);
    }
    // Moved last, as the loop above still reads the vectors.
    out.frames = std::move(frames);
    return out;
}

ModelSet TrainModels(const std::vector<TrainingUtterance>& data, int dimension) {
    ModelSet model;
    model.dimension = dimension;
    const size_t D = size_t(dimension);
    for (const std::string& name : PhoneNames()) {
        PhoneModel phone;
        phone.name = name;
        const int n = StatesOfPhone(name);
        // One Gaussian per state to begin with. Mean 0 and variance 1 remain if the flat start
        // finds no frames for the state.
        phone.codebook.assign(size_t(n), {std::vector<float>(D, 0.0f), std::vector<float>(D, 1.0f)});
        for (int s = 0; s < n; ++s) {
            std::vector<float> w(size_t(n), kMinWeight);
            // State s leans almost wholly on Gaussian s. The others get the minimum and not zero
            // because Prepare takes logs; with three states the row is 1 - 2m, m, m.
            w[size_t(s)] = 1.0f - kMinWeight * float(n - 1);
            phone.weights.push_back(w);
        }
        model.phones.push_back(phone);
    }

    // The variance floor from the data as a whole.
    std::vector<double> sum(D, 0.0), square(D, 0.0), varFloor(D);
    double count = 0;
    for (const TrainingUtterance& u : data) {
        for (const std::vector<float>& x : u.frames.vectors) {
            for (size_t d = 0; d < D; ++d) {
                sum[d] += x[d];
                square[d] += double(x[d]) * x[d];
            }
            count += 1;
        }
    }
    for (size_t d = 0; d < D; ++d) {
        const double mean = sum[d] / std::max(count, 1.0);
        // A global variance of 4 gives a floor of 0.04. The fixed 1e-6 covers a dimension that
        // hardly varies, and the count of at least 1 avoids 0 / 0 on empty data.
        varFloor[d] = std::max(kVarFloorFraction * (square[d] / std::max(count, 1.0) - mean * mean), 1e-6);
    }

    // Flat start: state s's frames set the mean and variance of Gaussian s,
    // each state owning its Gaussian.
    std::vector<Alignment> alignments;
    for (const TrainingUtterance& u : data) alignments.push_back(FlatAlignment(model, u));
    for (size_t p = 0; p < model.phones.size(); ++p) {
        for (int s = 0; s < model.phones[p].NumStates(); ++s) {
            std::vector<double> m(D, 0.0), q(D, 0.0);
            double n = 0;
            for (size_t u = 0; u < data.size(); ++u) {
                const std::vector<StateRef> seq = StateSequence(model, data[u].phones);
                for (size_t t = 0; t < alignments[u].size(); ++t) {
                    const StateRef ref = seq[size_t(alignments[u][t])];
                    // Gathers the frames of this state from every utterance where its phone
                    // occurs, in whatever position.
                    if (size_t(ref.phone) != p || ref.state != s) continue;
                    for (size_t d = 0; d < D; ++d) {
                        m[d] += data[u].frames.vectors[t][d];
                        q[d] += double(data[u].frames.vectors[t][d]) * data[u].frames.vectors[t][d];
                    }
                    n += 1;
                }
            }
            // Spans shorter than their phone's states can leave a state empty, and its starting
            // Gaussian then stands.
            if (n < 1) continue;
            TrainedGaussian& g = model.phones[p].codebook[size_t(s)];
            for (size_t d = 0; d < D; ++d) {
                g.mean[d] = float(m[d] / n);
                g.var[d] = float(std::max(q[d] / n - (m[d] / n) * (m[d] / n), varFloor[d]));
            }
        }
    }

    std::vector<int> sizes;
    for (const PhoneModel& phone : model.phones) sizes.push_back(CodebookSize(phone.name));
    for (int pass = 0; pass < kPasses; ++pass) {
        // Splits come before passes 2, 4, 6 and so on, so each size gets two rounds of estimation
        // and alignment, and the new twins are pulled apart by the Reestimate that follows.
        if (pass >= 2 && pass % 2 == 0) SplitCodebooks(model, sizes);
        Reestimate(model, data, alignments, varFloor);
        Realign(model, data, alignments);
    }
    // The loop ends on a Realign, so one more estimate fits the model to the final alignments.
    Reestimate(model, data, alignments, varFloor);
    return model;
}

// Pads each codebook with jittered copies of its own Gaussians up to size, which must be at least
// the present size: Gaussians are only added here, while the weight rows are cut to size.
ModelSet ScaleCodebooks(const ModelSet& model, int size) {
    ModelSet out = model;
    for (PhoneModel& phone : out.phones) {
        const size_t original = phone.codebook.size();
        // The seed is the same for each phone, so the result is repeatable. The unsigned
        // arithmetic wraps by definition.
        uint32_t x = 12345;
        for (size_t k = original; k < size_t(size); ++k) {
            TrainedGaussian g = phone.codebook[k % original];
            for (size_t d = 0; d < g.mean.size(); ++d) {
                x = x * 1103515245u + 12345u;
                // Draws from 0 to 2000 map to -1 to 1, then to at most a twentieth of a deviation:
                // 0 gives -0.05 and 1000 gives 0. The shift drops the low bits, which repeat with
                // short periods in this kind of generator.
                const float jitter = (float((x >> 8) % 2001) / 1000.0f - 1.0f) * 0.05f;
                g.mean[d] += jitter * std::sqrt(g.var[d]);
            }
            phone.codebook.push_back(g);
        }
        for (std::vector<float>& w : phone.weights) {
            std::vector<float> grown(static_cast<size_t>(size));
            for (size_t k = 0; k < grown.size(); ++k) {
                // Counts the indexes below size that share k's original. Growing 4 to 10, original
                // 0 is used at 0, 4 and 8, so 3 copies; original 2 at 2 and 6, so 2.
                const size_t copies = (size_t(size) - 1 - k % original) / original + 1;
                // Copies share their original's weight, so a state's mix stays nearly the same.
                // The lower bound can lift the sum slightly above 1.
                grown[k] = std::max(w[k % original] / float(copies), 3 * kMinWeight / 10);
            }
            w = grown;
        }
    }
    return out;
}
