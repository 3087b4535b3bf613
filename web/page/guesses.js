// Guess first: before a step is shown, the learner says what it will do,
// and is told whether that was right and why. A question is read off the
// steps the program told (search_steps.js, walk_steps.js), never worked
// out anew. Each question: { ask, options, answer, to }, to being the step
// the replay goes on to once it is answered; null where there is nothing
// to choose between.
import { searchAt } from './search_steps.js';

// Which castle the search settles next: one of those waiting.
export function searchQuestion(steps, at) {
  const settling = steps.findIndex((step, i) => i >= at && step.settles);
  if (settling < 0) return null;
  const options = [...searchAt(steps, at).frontier.keys()].sort();
  if (options.length < 2) return null;
  return { ask: '下一座定下的是哪座城堡？ Which castle is settled next?', options, answer: steps[settling].castle, to: settling + 1 };
}

export function searchVerdict(question, choice, steps, at) {
  const waiting = searchAt(steps, at).frontier;
  const right = waiting.get(question.answer);
  if (choice === question.answer) {
    return `对！城堡${choice}的候选危险值 ${right.total} 在队列中最小，所以先取出它、定下它。`;
  }
  const chosen = waiting.get(choice);
  const why = chosen.total === right.total ? '一样小，但危险值相同时字母在前的先取出' : `更大（${chosen.total} 比 ${right.total}）`;
  return `不对：下一座定下的是城堡${question.answer}（候选危险值 ${right.total}）。城堡${choice}的候选危险值${why}。`;
}

// Which neighbour the greedy walk goes to next.
export function walkQuestion(walk, at) {
  const step = walk.steps[at];
  if (!step || step.compared.length < 2) return null;
  return { ask: '贪心走法下一步去哪座城堡？ Where does the greedy walk go next?', options: step.compared.map(([name]) => name),
    answer: step.to, to: at + 1 };
}

export function walkVerdict(question, choice, walk, at) {
  const wealth = new Map(walk.steps[at].compared);
  if (choice === question.answer) return `对！城堡${choice}的财富值 ${wealth.get(choice)} 在邻居中最高。`;
  const same = wealth.get(choice) === wealth.get(question.answer);
  return `不对：贪心走法去财富值最高的邻居城堡${question.answer}（${wealth.get(question.answer)}）。城堡${choice}的财富值是 ${wealth.get(choice)}` +
    `${same ? '，一样高，但先比到的是城堡' + question.answer : ''}。`;
}
