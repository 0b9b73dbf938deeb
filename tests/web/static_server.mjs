// python3's static server on a free port of 127.0.0.1 for the page's tests,
// serving a folder; stopped by its PID.
import {spawn} from 'node:child_process';

export async function startServer(folder) {
  const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', folder],
                       {stdio: ['ignore', 'pipe', 'ignore']});
  const port = await new Promise((done, fail) => {
    let text = '';
    server.stdout.on('data', chunk => {
      text += chunk;
      const found = /port (\d+)/.exec(text);
      if (found) done(Number(found[1]));
    });
    server.on('exit', status => fail(new Error(`the static server ended with status ${status}`)));
  });
  return {origin: `http://127.0.0.1:${port}`, url: `http://127.0.0.1:${port}/index.html`, stop: () => server.kill()};
}
